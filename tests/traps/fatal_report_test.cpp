/*
 * Runs FatalReport and BreakReport on a console in memory and checks the rows they leave, the
 * status they return, the files they close and the keys they take. A key typed with TypeLater
 * arrives only after a run of empty polls, when the report is already waiting, and so lets it end;
 * without one the test keys throw OutOfKeys. Whole rows of 80 columns are compared, so that
 * leftovers of the old screen would show.
 */
#include "traps/fatal_report.h"

#include <gtest/gtest.h>

#include <string>

#include "support/paced_keys.h"
#include "support/screen_picture.h"

namespace strata {
namespace {

using testing::PacedRig;
using testing::RowText;

std::string Blank() { return std::string(80, ' '); }

// The text may have at most 80 bytes; with more, the unsigned count would wrap round and the
// string constructor throw.
std::string Line(const std::string& text) { return text + std::string(80 - text.size(), ' '); }

TEST(FatalReportTest, MessagePlaceFilesClosedAndOneFreshKey) {
  PacedRig rig;
  Program& program = rig.program;
  const std::string path = "strata_fatal_test.new";
  // Still open when the report starts, so the last checks show that the report closes it and keeps
  // the line written.
  rig.console.OpenWrite(2, path);
  rig.console.WriteLine(2, "CLS");
  rig.console.SetColor(kListingColor);
  // The report writes over the listing below the cursor and clears its rows.
  for (int row = 11; row <= 15; ++row) {
    rig.console.SetCursor(row, 1);
    rig.console.PutText(std::string(80, 'X'));
  }
  // The cursor stays behind the text in row 10, so the first line end takes the message to row 11;
  // a blank row, the prompt in 13 and a last line end leave it in row 14.
  rig.console.SetCursor(10, 1);
  rig.console.PutText("LISTING");
  program.where = Whereabouts{"reading the source file", 120};

  // Keys typed ahead are thrown away; only a key typed after the prompt
  // ends the report. It is not shown.
  rig.keys.Type("abc");
  rig.keys.TypeLater("z");
  std::string shown_while_waiting;
  // Runs before the bytes of the late key are queued, so it catches the screen as it stands during
  // the wait.
  rig.keys.on_arrival = [&] { shown_while_waiting = RowText(rig.console.screen(), 13); };

  EXPECT_EQ(FatalReport(program.console, program.where, "Device fault"), 255);

  const ScreenModel& screen = rig.console.screen();
  EXPECT_EQ(RowText(screen, 10), Line("LISTING"));
  EXPECT_EQ(RowText(screen, 11),
            Line("Device fault while reading the source file, at source line 120"));
  EXPECT_EQ(RowText(screen, 12), Blank());
  EXPECT_EQ(RowText(screen, 13), Line("Hit any key to return to system"));
  EXPECT_EQ(RowText(screen, 14), Blank());
  // The clearing stops at the row the cursor ends in, 14.
  EXPECT_EQ(RowText(screen, 15), std::string(80, 'X'));
  EXPECT_EQ(screen.row(), 14);
  EXPECT_EQ(screen.col(), 1);
  EXPECT_EQ(shown_while_waiting, Line("Hit any key to return to system"));
  EXPECT_GT(rig.display.urgent_presents, 0);

  EXPECT_TRUE(rig.keys.drained());
  EXPECT_EQ(rig.console.PollKey(), "");  // "b" and "c" did not stay behind
  EXPECT_EQ(rig.console.files().HostPath(2), "");
  EXPECT_EQ(rig.files.ReadAll(path), "CLS\r\n");  // what was written stays
}

TEST(FatalReportTest, PlaceWithoutASourceLine) {
  PacedRig rig;
  rig.program.where = Whereabouts{"in the main menu", 0};
  rig.keys.TypeLater("\r");
  EXPECT_EQ(FatalReport(rig.console, rig.program.where, "Overflow"), 255);
  EXPECT_EQ(RowText(rig.console.screen(), 2), Line("Overflow while in the main menu"));
}

TEST(FatalReportTest, AtTheBottomTheWholeScreenScrolls) {
  PacedRig rig;
  rig.console.SetCursor(25, 1);
  rig.console.PutText("STATUS BAR");
  rig.program.where = Whereabouts{"ending the run", 0};
  rig.keys.TypeLater(" ");
  EXPECT_EQ(FatalReport(rig.console, rig.program.where, "Out of paper"), 255);
  const ScreenModel& screen = rig.console.screen();
  // Four line ends from row 25, each scrolling rows 1-25 up by one.
  EXPECT_EQ(RowText(screen, 21), Line("STATUS BAR"));
  // Written in row 25 after the first line end, the message rises with the other three to 22; the
  // prompt, written before the last one, rises only to 24.
  EXPECT_EQ(RowText(screen, 22), Line("Out of paper while ending the run"));
  EXPECT_EQ(RowText(screen, 23), Blank());
  EXPECT_EQ(RowText(screen, 24), Line("Hit any key to return to system"));
  EXPECT_EQ(RowText(screen, 25), Blank());
  EXPECT_EQ(screen.row(), 25);
}

TEST(FatalReportTest, WaitsForAKeyThatNeverComes) {
  PacedRig rig;
  // If the report took one of these keys as its answer, it would return and nothing would be
  // thrown.
  rig.keys.Type("typed ahead");
  // Nothing arrives after the prompt: the report keeps waiting (the test
  // keys give up instead of hanging).
  EXPECT_THROW(FatalReport(rig.console, rig.program.where, "Disk full"), testing::OutOfKeys);
}

TEST(BreakReportTest, NoMessageFilesClosedStatusZero) {
  PacedRig rig;
  const std::string path = "strata_break_test.bas";
  // The output file is a temporary, gone at the end of this statement, so the file is complete
  // before it is opened for reading.
  rig.files.Create(path)->Write("PRINT\r\n");
  rig.console.OpenRead(1, path);
  rig.console.SetCursor(21, 12);
  rig.console.PutText("Enter Source Filename > AB*Break*");
  rig.keys.TypeLater("x");

  EXPECT_EQ(BreakReport(rig.console), 0);

  const ScreenModel& screen = rig.console.screen();
  EXPECT_EQ(RowText(screen, 21, 12, 44), "Enter Source Filename > AB*Break*");
  // One line end leads from row 21 to the prompt; the message and blank row of a fatal report are
  // not there.
  EXPECT_EQ(RowText(screen, 22), Line("Hit any key to return to system"));
  EXPECT_EQ(RowText(screen, 23), Blank());
  EXPECT_EQ(rig.console.files().HostPath(1), "");
  EXPECT_TRUE(rig.keys.drained());
}

}  // namespace
}  // namespace strata
