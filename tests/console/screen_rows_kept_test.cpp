// The rows a screen keeps for later reading: what leaves the window at the
// top while a keeper is set, and what is left in it at the end, in the
// order shown, with the colours they were drawn in.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/screen_model.h"
#include "support/screen_picture.h"

namespace strata {
namespace {

/// Keeps every row it is given, as text and attribute runs.
class RowsInMemory : public RowKeeper {
 public:
  void KeepRow(const Cell* cells) override {
    ScreenModel row_screen;
    ScreenModel::Row row;
    std::copy(cells, cells + ScreenModel::kCols, row.begin());
    row_screen.PutRow(1, row);
    texts.push_back(testing::RowText(row_screen, 1));
    colours.push_back(testing::AttributeRuns(row_screen, 1));
  }
  std::vector<std::string> texts;
  std::vector<std::string> colours;
};

std::string Padded(const std::string& text) { return text + std::string(80 - text.size(), ' '); }

/// A window cleared in light cyan on blue with the cursor after a full row
/// 25, as a listing run begins.
ScreenModel RunStart() {
  ScreenModel screen;
  screen.SetColor(11, 1);
  screen.ClearWindow();
  screen.SetColor(15, 4);
  screen.SetCursor(25, 1);
  screen.PutText(std::string(80, '*'));
  screen.SetColor(11, 1);
  return screen;
}

/// Lines "L1", "L2", ..., each with its number emphasised.
void WriteLines(ScreenModel& screen, int first, int last) {
  for (int n = first; n <= last; ++n) {
    screen.SetColor(11, 1);
    screen.PutText("L");
    screen.SetColor(15, 1);
    screen.PutText(std::to_string(n));
    screen.SetColor(11, 1);
    screen.EndLine();
  }
}

TEST(ScreenRowsKept, EveryRowTheRunDrewInTheOrderShown) {
  struct Case {
    int lines;
    // Rows kept: the lines, then the rows below the last one in the window
    // (the blank row the last line end brought in, and for a short listing
    // the rows of the cleared window under it).
    int blank_rows_after;
  };
  for (const Case& c : {Case{5, 1}, Case{23, 1}, Case{24, 1}, Case{100, 1}}) {
    SCOPED_TRACE(c.lines);
    ScreenModel screen = RunStart();
    RowsInMemory kept;
    screen.KeepRowsIn(kept);
    WriteLines(screen, 1, c.lines);
    screen.StopKeepingRows();
    ASSERT_EQ(kept.texts.size(), static_cast<std::size_t>(c.lines + c.blank_rows_after));
    for (int n = 1; n <= c.lines; ++n) {
      const std::string number = std::to_string(n);
      EXPECT_EQ(kept.texts[n - 1], Padded("L" + number));
      EXPECT_EQ(kept.colours[n - 1], "1B*1 1F*" + std::to_string(number.size()) + " 1B*" +
                                         std::to_string(79 - number.size()));
    }
    EXPECT_EQ(kept.texts.back(), Padded(""));
    EXPECT_EQ(kept.colours.back(), "1B*80");
    // Row 25 is never part of it, and nothing is kept once stopped.
    WriteLines(screen, 1, 30);
    EXPECT_EQ(kept.texts.size(), static_cast<std::size_t>(c.lines + c.blank_rows_after));
  }
}

TEST(ScreenRowsKept, RowsAboveTheCursorWhenKeepingBeginsAreNotKept) {
  ScreenModel screen = RunStart();
  screen.SetCursor(20, 1);
  RowsInMemory kept;
  screen.KeepRowsIn(kept);
  WriteLines(screen, 1, 10);
  screen.StopKeepingRows();
  // Rows 20 to 24 took L1 to L5, then five scrolls took L6 to L10 up to them.
  ASSERT_EQ(kept.texts.size(), 11u);
  EXPECT_EQ(kept.texts.front(), Padded("L1"));
  EXPECT_EQ(kept.texts[9], Padded("L10"));
}

TEST(ScreenRowsKept, LineEndsWithNothingBetweenThemAreKeptAsBlankRows) {
  ScreenModel screen = RunStart();
  RowsInMemory kept;
  screen.KeepRowsIn(kept);
  WriteLines(screen, 1, 3);
  // More line ends at once than the window has rows, in another colour.
  screen.SetColor(14, 4);
  screen.EndLines(30);
  WriteLines(screen, 4, 4);
  screen.StopKeepingRows();
  ASSERT_EQ(kept.texts.size(), 3u + 1 + 30 + 1);
  EXPECT_EQ(kept.texts[2], Padded("L3"));
  // The row L3's line end brought in is blue; those of the thirty are red.
  EXPECT_EQ(kept.colours[3], "1B*80");
  for (std::size_t k = 4; k < 4 + 29; ++k) EXPECT_EQ(kept.colours[k], "4E*80") << k;
  EXPECT_EQ(kept.texts[33], Padded("L4"));
}

TEST(ScreenRowsKept, AClearedWindowKeepsWhatWasWrittenBeforeIt) {
  ScreenModel screen = RunStart();
  RowsInMemory kept;
  screen.KeepRowsIn(kept);
  WriteLines(screen, 1, 30);
  screen.PutText("\f");  // a form feed in a listing line clears the window
  WriteLines(screen, 31, 32);
  screen.StopKeepingRows();
  // L1 to L30 and the blank row under them, then the 24 rows of the cleared
  // window with L31 and L32 at its top.
  ASSERT_EQ(kept.texts.size(), 31u + 24);
  EXPECT_EQ(kept.texts[29], Padded("L30"));
  EXPECT_EQ(kept.texts[31], Padded("L31"));
  EXPECT_EQ(kept.texts[32], Padded("L32"));
  EXPECT_EQ(kept.texts.back(), Padded(""));
}

TEST(ScreenRowsKept, PutRowAndRowCellsLeaveTheCursorAndColour) {
  ScreenModel screen = RunStart();
  WriteLines(screen, 1, 3);
  screen.EndLine();  // a scroll waiting to be made
  ScreenModel::Row row;
  row.fill(Cell{'x', 0x4F});
  screen.PutRow(24, row);
  screen.PutRow(25, row);
  EXPECT_EQ(screen.RowCells(24), row);
  EXPECT_EQ(testing::RowText(screen, 22), Padded("L3"));
  EXPECT_EQ(screen.row(), 24);
  EXPECT_EQ(screen.col(), 1);
  EXPECT_EQ(screen.color(), 0x1B);
}

}  // namespace
}  // namespace strata
