// Whole runs of one source file in each of the four jobs, and the ways a
// run can go: missing files, ESC, the pause, names with drive and
// directory, letter case, a full disk.

#include "intake/list_source.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "run_fixture.h"
#include "console/condition.h"
#include "console/text_rules.h"

namespace strata::testing {
namespace {

const std::string kOn =
    "\x1b"
    "E";
const std::string kOff =
    "\x1b"
    "F";
/// A keyword as the printer gets it.
std::string K(std::string_view word) { return kOn + std::string(word) + kOff; }

const std::string kOpen = Cp("╔═══>");
const std::string kCont = Cp("║    ");
const std::string kBranch = Cp("╠═══>");
const std::string kClose = Cp("╚═══>");
const std::string kFive(5, ' ');
const std::string kTen(10, ' ');

// A small program with nested blocks, a SELECT CASE, a single-line IF, a
// label, a SUB and a FUNCTION, a line too long for one listing line, a
// comment line, a line of two statements and a blank line.
const std::vector<std::string> kDemoSource = {
    "' Demo",
    "Start:",
    "CLS: PRINT \"x:y\"",
    "FOR I = 1 TO 2",
    "  IF I = 2 THEN",
    "    PRINT \"two\"",
    "  END IF",
    "NEXT I",
    "SELECT CASE K",
    "CASE 1",
    "  BEEP",
    "END SELECT",
    "IF X THEN Y = 1 ELSE Y = 2",
    "PRINT \"a long line with many words that keeps going on and on past the right margin\"; X",
    "",
    "SUB Show (N%)",
    "END SUB",
    "FUNCTION Twice (A)",
    "Twice = 2 * A",
    "END FUNCTION",
};

/// The three lines of a framed box `width` wide (apostrophe included) with
/// the title written into the middle line from position p.
std::vector<std::string> Box(int width, const std::string& title, int p) {
  std::string middle = "'" + Cp("║") + std::string(width - 3, ' ') + Cp("║");
  middle.replace(p - 1, title.size(), title);
  return {"'" + Cp("╔") + Times(width - 3, Cp("═")) + Cp("╗"), middle,
          "'" + Cp("╚") + Times(width - 3, Cp("═")) + Cp("╝")};
}

std::vector<std::string> Prefixed(const std::string& prefix, std::vector<std::string> lines) {
  for (std::string& line : lines) line = prefix + line;
  return lines;
}

void Append(std::vector<std::string>& to, const std::vector<std::string>& lines) {
  to.insert(to.end(), lines.begin(), lines.end());
}

/// The page header for DEMO.BAS on 12-20-1993 with an empty lead line.
std::vector<std::string> PageHeader(int page) {
  const std::string text = "DEMO.BAS 12-20-1993 PAGE# " + std::to_string(page);
  return {Cp("╔") + Times(76, Cp("═")) + Cp("╗"),
          Cp("║") + std::string(24, ' ') + text + std::string(25, ' ') + Cp("║"),
          Cp("╚") + Times(76, Cp("═")) + Cp("╝")};
}

std::string IndexEntry(const std::string& name, const std::string& type, int page) {
  std::string line(76, ' ');
  line.replace(0, name.size(), name);
  line.replace(44, type.size(), type);
  const std::string page_text = " " + std::to_string(page);
  line.replace(59, page_text.size(), page_text);
  return line.substr(0, line.find_last_not_of(' ') + 1);
}

/// The index heading, column titles and rule as they are printed.
std::vector<std::string> IndexHeading() {
  return {std::string(27, ' ') + "----< I N D E X >----",
          "NAME" + std::string(40, ' ') + "TYPE" + std::string(11, ' ') + "PAGE NUMBER",
          Times(76, Cp("═"))};
}

/// The listing of kDemoSource, lead lines included, as the printer gets it.
std::vector<std::string> DemoListing() {
  std::vector<std::string> lines = {
      "' Demo",
      K("Start:"),
      K("CLS"),
      K("PRINT") + " \"x:y\"",
      kOpen + K("FOR") + " I = 1 " + K("TO") + " 2",
      kCont + kOpen + K("IF") + " I = 2 " + K("THEN"),
      kCont + kCont + kFive + K("PRINT") + " \"two\"",
      kCont + kClose + K("END") + " " + K("IF"),
      kClose + K("NEXT") + " I",
      kOpen + K("SELECT") + " " + K("CASE") + " K",
      kBranch + K("CASE") + " 1",
      kCont + kFive + K("BEEP"),
      kClose + K("END") + " " + K("SELECT"),
      kOpen + K("IF") + " X " + K("THEN"),
      kCont + "     Y = 1 ",
      kBranch + K("ELSE") + " ",
      kCont + "     Y = 2",
      kClose + K("END") + " " + K("IF"),
      // Cut at the last blank before column 73; the string stays plain in
      // the second piece.
      K("PRINT") + " \"a long line with many words that keeps going on and on past the //",
      kTen + "//right margin\"; X",
      "",
      "",
      K("SUB") + " Show (N%)",
  };
  Append(lines, Box(78, "SUB Show ", 34));
  Append(lines, {K("END") + " " + K("SUB"), "", "", K("FUNCTION") + " Twice (A)"});
  Append(lines, Box(78, "FUNCTION Twice ", 32));
  Append(lines, {"Twice = 2 * A", K("END") + " " + K("FUNCTION")});
  return lines;
}

std::vector<std::string> DemoIndex() {
  std::vector<std::string> lines = IndexHeading();
  Append(lines, {IndexEntry("Show ", "SUBROUTINE", 1), IndexEntry("Start:", "LABEL", 1),
                 IndexEntry("Twice ", "FUNCTION", 1)});
  return lines;
}

/// The whole printer stream of the print job over kDemoSource.
std::vector<std::string> DemoPrintout() {
  std::vector<std::string> lines = PageHeader(1);
  Append(lines, DemoListing());
  lines.push_back("\f");
  Append(lines, PageHeader(2));
  Append(lines, DemoIndex());
  lines.push_back("\f");
  return lines;
}

/// The cleaned copy of kDemoSource; with comment boxes in the
/// clean-with-comments job.
std::vector<std::string> DemoCleaned(bool boxes) {
  auto box = [&](std::vector<std::string>& to, const std::string& prefix, int width,
                 const std::string& title, int p) {
    if (boxes) Append(to, Prefixed(prefix, Box(width, title, p)));
  };
  std::vector<std::string> lines = {"' Demo", "Start:", "CLS", "PRINT \"x:y\""};
  box(lines, kFive, 73, "COMMENT FOR FOR STATEMENT", 24);
  lines.push_back(kFive + "FOR I = 1 TO 2");
  box(lines, kTen, 68, "COMMENT FOR IF STATEMENT", 22);
  Append(lines, {kTen + "IF I = 2 THEN", kTen + kFive + "PRINT \"two\"", kTen + "END IF",
                 kFive + "NEXT I"});
  box(lines, kFive, 73, "COMMENT FOR CASE STATEMENT", 23);
  lines.push_back(kFive + "SELECT CASE K");
  box(lines, kTen, 68, "COMMENT FOR CASE STATEMENT", 21);
  Append(lines, {kFive + "CASE 1", kTen + "BEEP", kFive + "END SELECT"});
  box(lines, kFive, 73, "COMMENT FOR IF STATEMENT", 24);
  Append(lines, {
                    kFive + "IF X THEN",
                    // The blank ahead of ELSE and the one behind it end no line of the copy.
                    kTen + "Y = 1",
                    kFive + "ELSE",
                    kTen + "Y = 2",
                    kFive + "END IF",
                    kDemoSource[13],
                    "",
                    "",
                    "SUB Show (N%)",
                    "END SUB",
                    "",
                    "",
                    "FUNCTION Twice (A)",
                    "Twice = 2 * A",
                    "END FUNCTION",
                });
  return lines;
}

/// A printer line as the screen shows it: without the emphasis codes.
std::string WithoutCodes(std::string line) {
  for (std::size_t at; (at = line.find('\x1b')) != std::string::npos;) line.erase(at, 2);
  return line;
}

std::string Row(const std::string& cp437) {
  std::string padded = cp437;
  padded.resize(80, ' ');
  return Cp437ToUtf8(padded) + "\n";
}

/// Row 25 after a run: the shaded bar with the closing prompt.
std::string ClosingBar() {
  return Row(Times(26, "\xB1") + "PRESS ANY KEY TO CONTINUE!" + Times(28, "\xB1"));
}

class ListSourceRun : public SourceRunTest {
 protected:
  ListSourceRun() { WriteFile("DEMO.BAS", CrLfLines(kDemoSource)); }
};

TEST_F(ListSourceRun, PrintJobSendsHeadersListingFormFeedsAndIndex) {
  EXPECT_EQ(Run(2, "demo"), RunEnd::kMenu);
  EXPECT_EQ(PrinterLines(), DemoPrintout());
  EXPECT_EQ(Names(), (std::vector<std::string>{"DEMO.BAS"}));
}

// Every run is one print job, ended once its printout is complete (the last
// form feed sent, before the closing message waits), also when ESC cancels
// the run; a run that prints nothing ends an empty job.
TEST_F(ListSourceRun, EveryRunEndsItsPrintJobWithThePrintoutAlsoWhenCancelled) {
  EXPECT_EQ(Run(2, "demo"), RunEnd::kMenu);
  const std::size_t printed = rig.printer.bytes.size();
  EXPECT_EQ(rig.printer.job_ends, (std::vector<std::size_t>{printed}));
  EXPECT_TRUE(rig.printer.bytes.ends_with("\f\r\n"));

  for (int mode : {1, 3, 4}) EXPECT_EQ(Run(mode, "demo"), RunEnd::kMenu);
  EXPECT_EQ(rig.printer.job_ends, (std::vector<std::size_t>{printed, printed, printed, printed}));

  rig.printer.bytes.clear();
  rig.printer.job_ends.clear();
  rig.keys.step_ms = 100;
  UseMode(2);
  rig.keys.Type("DEMO\rxxx\x1b");
  EXPECT_EQ(ListSource(program), RunEnd::kMenu);
  EXPECT_FALSE(rig.printer.bytes.empty());
  EXPECT_EQ(rig.printer.job_ends, (std::vector<std::size_t>{rig.printer.bytes.size()}));
}

TEST_F(ListSourceRun, ScreenJobLeavesTheListingTheIndexAndTheClosingBar) {
  EXPECT_EQ(Run(1, "DEMO"), RunEnd::kMenu);
  EXPECT_EQ(rig.printer.bytes, "");

  // Everything the run showed, in order; the window keeps the last 20 of
  // them above the three empty lines of the end.
  std::vector<std::string> shown;
  for (const std::string& line : DemoPrintout()) {
    if (line != "\f") shown.push_back(WithoutCodes(line));
  }
  std::string expected;
  for (std::size_t i = shown.size() - 20; i < shown.size(); ++i) expected += Row(shown[i]);
  for (int i = 0; i < 4; ++i) expected += Row("");
  expected += ClosingBar();
  EXPECT_EQ(ScreenText(screen()), expected);

  // Keywords bright white, the rest light cyan; the closing prompt yellow on red.
  EXPECT_EQ(RowText(screen(), 11, 1, 12), "END FUNCTION");
  EXPECT_EQ(AttributeRuns(screen(), 11), "1F*3 1B*1 1F*8 1B*68");
  EXPECT_EQ(AttributeRuns(screen(), 25), "1B*26 4E*26 1B*28");
  EXPECT_EQ(screen().color(), 0x1B);
}

TEST_F(ListSourceRun, CleanWithCommentsJobWritesBoxesAndSaysWhereTheCopyIs) {
  EXPECT_EQ(Run(3, "DEMO"), RunEnd::kMenu);
  EXPECT_EQ(ReadFile("DEMO.NEW"), CrLfLines(DemoCleaned(true)));
  EXPECT_EQ(rig.printer.bytes, "");
  EXPECT_EQ(Names(), (std::vector<std::string>{"DEMO.BAS", "DEMO.NEW"}));

  const std::string message = "YOUR CLEANED FILE HAS BEEN SAVED AS DEMO.NEW";
  EXPECT_EQ(RowText(screen(), 23),
            Cp437ToUtf8(std::string(17, ' ') + message + std::string(19, ' ')));
  EXPECT_EQ(AttributeRuns(screen(), 23), "1B*17 4E*44 1B*19");
  EXPECT_EQ(ScreenText(screen()).substr(ScreenText(screen()).size() - ClosingBar().size()),
            ClosingBar());
}

TEST_F(ListSourceRun, CleanJobWritesTheCopyWithoutBoxes) {
  EXPECT_EQ(Run(4, "DEMO"), RunEnd::kMenu);
  EXPECT_EQ(ReadFile("DEMO.NEW"), CrLfLines(DemoCleaned(false)));
  EXPECT_EQ(rig.printer.bytes, "");
  // The screen shows the cleaned lines: the last one above the empty lines.
  EXPECT_EQ(RowText(screen(), 20, 1, 12), "END FUNCTION");
  EXPECT_EQ(RowText(screen(), 23, 18, 61), "YOUR CLEANED FILE HAS BEEN SAVED AS DEMO.NEW");
}

TEST_F(ListSourceRun, StatementsBehindAnIfAfterAColonStayInsideItsBlock) {
  WriteFile("GUARD.BAS", "GOSUB Check: IF E THEN PRINT \"Bad\": END\r\nPRINT \"Good\"\r\n");
  EXPECT_EQ(Run(4, "GUARD"), RunEnd::kMenu);
  EXPECT_EQ(ReadFile("GUARD.NEW"),
            CrLfLines({"GOSUB Check", kFive + "IF E THEN", kTen + "PRINT \"Bad\"", kTen + "END",
                       kFive + "END IF", "PRINT \"Good\""}));
}

// The listing and the cleaned copy share the statement rules: a name that
// begins with a block word opens nothing, a single-line IF behind a line
// number keeps its colons, a further IF behind THEN is a block of its own,
// its ELSE is the inner one and ELSE 20 is a jump; the listing shows the
// same structure as the copy, with markers where the copy has blanks.
TEST_F(ListSourceRun, TheListingShowsTheStructureOfTheCopy) {
  WriteFile("RULES.BAS", CrLfLines({"FORTUNE", "10 IF A THEN IF B THEN C: D ELSE 20",
                                    "NEXTX = A(1, 2)", "FOR I = 1 TO 2: NEXT I", "5"}));
  const std::vector<std::string> copy = {
      "FORTUNE",         kFive + "10 IF A THEN", kTen + "IF B THEN", kTen + kFive + "C",
      kTen + kFive + "D", kTen + "ELSE",         kTen + kFive + "GOTO 20", kTen + "END IF",
      kFive + "END IF",  "NEXTX = A(1, 2)",     kFive + "FOR I = 1 TO 2",  kFive + "NEXT I",
      "5",
  };
  EXPECT_EQ(Run(4, "RULES"), RunEnd::kMenu);
  EXPECT_EQ(ReadFile("RULES.NEW"), CrLfLines(copy));

  EXPECT_EQ(Run(2, "RULES"), RunEnd::kMenu);
  std::vector<std::string> listed = PrinterLines();
  ASSERT_GE(listed.size(), 3 + copy.size());
  listed.erase(listed.begin(), listed.begin() + 3);  // the page header
  listed.resize(copy.size());
  for (std::string& line : listed) {
    line = WithoutCodes(line);
    for (const char* unit : {"╔═══>", "║    ", "╠═══>", "╚═══>"}) {
      for (std::size_t at; (at = line.find(Cp(unit))) != std::string::npos;) {
        line.replace(at, Cp(unit).size(), kFive);
      }
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
  }
  EXPECT_EQ(listed, copy);
}

// A CASE or a FOR on a line that ends in a colon is a block statement like
// any other, block words count in any letter case, a lone apostrophe is
// kept, THEN'c keeps one apostrophe, and ELSE IF c THEN opens a block in
// the ELSE branch: the listing draws each, the copy indents it, and the
// last colon's empty statement is a line of the listing only.
TEST_F(ListSourceRun, EveryBlockIsShownAsTheProgramHasIt) {
  WriteFile("BLOCKS.BAS",
            CrLfLines({"SELECT CASE K", "CASE 9:", "PRINT 9", "CASE ELSE: BEEP", "END SELECT",
                       "Start: FOR I = 1 TO 3:", "'", "for j = 1 to 2", "Next j, I",
                       "IF X = 1 THEN'test", "END IF", "IF A THEN", "ELSE IF B THEN", "Y",
                       "END IF", "END IF"}));
  EXPECT_EQ(Run(4, "BLOCKS"), RunEnd::kMenu);
  EXPECT_EQ(ReadFile("BLOCKS.NEW"),
            CrLfLines({kFive + "SELECT CASE K", kFive + "CASE 9", kTen + "PRINT 9",
                       kFive + "CASE ELSE", kTen + "BEEP", kFive + "END SELECT", "Start:",
                       kFive + "FOR I = 1 TO 3", kTen + "'", kTen + "for j = 1 to 2",
                       kTen + "Next j", kFive + "NEXT  I", kFive + "IF X = 1 THEN",
                       kTen + "'test", kFive + "END IF", kFive + "IF A THEN", kFive + "ELSE",
                       kTen + "IF B THEN", kTen + kFive + "Y", kTen + "END IF",
                       kFive + "END IF"}));

  EXPECT_EQ(Run(2, "BLOCKS"), RunEnd::kMenu);
  std::vector<std::string> listed = PrinterLines();
  // The label that begins a line ending in a colon is in the index.
  EXPECT_TRUE(std::ranges::any_of(listed, [](const std::string& line) {
    return line.starts_with("Start:") && line.find("LABEL") != std::string::npos;
  }));
  ASSERT_GE(listed.size(), 26u);
  listed.erase(listed.begin(), listed.begin() + 3);  // the page header
  listed.resize(23);
  for (std::string& line : listed) line = Cp437ToUtf8(WithoutCodes(line));
  EXPECT_EQ(listed, (std::vector<std::string>{
                        "╔═══>SELECT CASE K", "╠═══>CASE 9", "║         ", "║         PRINT 9",
                        "╠═══>CASE ELSE", "║         BEEP", "╚═══>END SELECT", "Start:",
                        "╔═══>FOR I = 1 TO 3", "║         ", "║         '", "║    ╔═══>FOR j = 1 TO 2",
                        "║    ╚═══>NEXT j", "╚═══>NEXT  I", "╔═══>IF X = 1 THEN",
                        "║         'test", "╚═══>END IF", "╔═══>IF A THEN", "╠═══>ELSE",
                        "║    ╔═══>IF B THEN", "║    ║         Y", "║    ╚═══>END IF",
                        "╚═══>END IF"}));
}

TEST_F(ListSourceRun, AnEarlierCopyInAnyLetterCaseIsReplacedWhereItIs) {
  WriteFile("demo.new", "OLD\r\n");
  EXPECT_EQ(Run(4, "DEMO"), RunEnd::kMenu);
  EXPECT_EQ(Names(), (std::vector<std::string>{"DEMO.BAS", "demo.new"}));
  EXPECT_EQ(ReadFile("demo.new"), CrLfLines(DemoCleaned(false)));
}

TEST_F(ListSourceRun, BlanksTypedTogetherPauseAndResumeAtOnce) {
  UseMode(4);
  rig.keys.Type("DEMO\r  ");
  rig.keys.Type(std::string(64, 'x'));
  EXPECT_EQ(ListSource(program), RunEnd::kMenu);
  EXPECT_EQ(ReadFile("DEMO.NEW"), CrLfLines(DemoCleaned(false)));
}

// ESC: the run ends at once, the earlier cleaned copy stays as it was and no
// temporary file is left; the next run starts afresh.
TEST_F(ListSourceRun, EscInTheMiddleKeepsTheEarlierCopyAndTheNextRunStartsAfresh) {
  WriteFile("DEMO.NEW", "OLD\r\n");
  rig.keys.step_ms = 100;  // a lone ESC is the ESC key at the next poll
  UseMode(3);
  // Five lines are read (the run is inside FOR and IF then, with a label in
  // the index and a page begun); the sixth poll finds ESC.
  rig.keys.Type("DEMO\rxxxxx\x1b");
  EXPECT_EQ(ListSource(program), RunEnd::kMenu);
  EXPECT_EQ(ReadFile("DEMO.NEW"), "OLD\r\n");
  EXPECT_EQ(Names(), (std::vector<std::string>{"DEMO.BAS", "DEMO.NEW"}));
  // No closing screen: the status bar is still on row 25, bright white on red.
  EXPECT_EQ(RowText(screen(), 25),
            "       PRESS <ESC> KEY TO QUIT!  |  PRESS <SPACEBAR> TO PAUSE AND RESTART!      ");
  EXPECT_EQ(AttributeRuns(screen(), 25), "4F*80");

  EXPECT_EQ(Run(3, "DEMO"), RunEnd::kMenu);
  EXPECT_EQ(ReadFile("DEMO.NEW"), CrLfLines(DemoCleaned(true)));
  EXPECT_EQ(Names(), (std::vector<std::string>{"DEMO.BAS", "DEMO.NEW"}));
}

TEST_F(ListSourceRun, EscWhilePausedEndsTheRunAndTheNextStartsAtPageOne) {
  rig.keys.step_ms = 100;
  UseMode(2);
  // Lines 1 to 5 take an x each (a label is in the index then); line 6
  // finds the blank and pauses; the paused loop takes the other keys
  // without reading on, then ESC.
  rig.keys.Type("DEMO\rxxxxx xxxx\x1b");
  EXPECT_EQ(ListSource(program), RunEnd::kMenu);
  std::vector<std::string> first = PageHeader(1);
  const std::vector<std::string> listing = DemoListing();
  first.insert(first.end(), listing.begin(), listing.begin() + 6);
  EXPECT_EQ(PrinterLines(), first);
  EXPECT_EQ(RowText(screen(), 25, 8, 31), "PRESS <ESC> KEY TO QUIT!");

  rig.printer.bytes.clear();
  EXPECT_EQ(Run(2, "DEMO"), RunEnd::kMenu);
  EXPECT_EQ(PrinterLines(), DemoPrintout());
}

// While the space bar holds the run, row 25 says so in the status bar's
// colours; the status bar comes back when the run goes on or ends with ESC.
TEST_F(ListSourceRun, RowTwentyFiveSaysThatTheRunIsPaused) {
  const std::string status =
      "       PRESS <ESC> KEY TO QUIT!  |  PRESS <SPACEBAR> TO PAUSE AND RESTART!      ";
  const std::string paused =
      "       PRESS <ESC> KEY TO QUIT!  |  PAUSED: PRESS <SPACEBAR> TO RESTART!        ";
  struct Case {
    const char* name;
    std::string after_pause;  // typed when the paused run first waits
  };
  for (const Case& c : {Case{"ESC while paused", "xx\x1b"}, Case{"resumed, then ESC", " xx\x1b"}}) {
    SCOPED_TRACE(c.name);
    rig.keys.step_ms = 100;
    UseMode(1);
    std::vector<std::string> shown;
    std::vector<std::string> attributes;
    int cursor_row = 0;
    rig.display.on_urgent_present = [&](const ScreenModel& at_wait) {
      // Only the waits of the paused run are looked at.
      if (!shown.empty() || RowText(at_wait, 25).find("PAUSED:") == std::string::npos) return;
      shown.push_back(RowText(at_wait, 25));
      attributes.push_back(AttributeRuns(at_wait, 25));
      cursor_row = at_wait.row();
      rig.keys.Type(c.after_pause);
    };
    // Five lines take an x each, the sixth poll finds the blank.
    rig.keys.Type("DEMO\rxxxxx ");
    EXPECT_EQ(ListSource(program), RunEnd::kMenu);
    rig.display.on_urgent_present = nullptr;
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], paused);
    EXPECT_EQ(attributes[0], "4F*80");
    // The listing's cursor stays in the window.
    EXPECT_EQ(cursor_row, 24);
    EXPECT_EQ(RowText(screen(), 25), status);
    EXPECT_EQ(AttributeRuns(screen(), 25), "4F*80");
    EXPECT_EQ(screen().color(), 0x1B);
  }
}

// The print job ends by saying on row 23, in the closing message's colours,
// where the printout went or why it could not be completed; a failed
// printer does not end the program, the closing wait follows as usual.
TEST_F(ListSourceRun, RowTwentyThreeSaysWhereThePrintoutWent) {
  const std::string long_path = "/srv/" + std::string(70, 'd') + "/LISTING.PRN";
  struct Case {
    std::string printer;
    bool fails;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"LPT1.PRN", false, "YOUR LISTING HAS BEEN PRINTED TO LPT1.PRN"},
      {"|lp -o raw", false, "YOUR LISTING HAS BEEN PRINTED BY THE COMMAND lp -o raw"},
      {"/dev/usb/lp0", true, "YOUR LISTING COULD NOT BE PRINTED TO /dev/usb/lp0: Out of paper"},
      {"", false, "YOUR LISTING HAS BEEN PRINTED"},
      // The start of a long name gives way; the message keeps to the row.
      {long_path, false,
       "YOUR LISTING HAS BEEN PRINTED TO ..." + long_path.substr(long_path.size() - 44)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.printer);
    rig.printer.name = c.printer;
    rig.printer.fail_after.reset();
    if (c.fails) rig.printer.fail_after = 0;
    ASSERT_EQ(Run(2, "DEMO"), RunEnd::kMenu);
    ASSERT_LE(c.message.size(), 80u);
    // Centred, the odd half to the even column.
    const int col = std::max(1, static_cast<int>(std::nearbyint((80.0 - c.message.size()) / 2)));
    std::string row = std::string(col - 1, ' ') + c.message;
    row += std::string(80 - row.size(), ' ');
    EXPECT_EQ(RowText(screen(), 23), row);
    EXPECT_EQ(AttributeRuns(screen(), 23, col, col + static_cast<int>(c.message.size()) - 1),
              "4E*" + std::to_string(c.message.size()));
    EXPECT_EQ(RowText(screen(), 25, 27, 52), "PRESS ANY KEY TO CONTINUE!");
  }
}

TEST_F(ListSourceRun, NamesThatCannotBeOpenedAreAskedForAgain) {
  rig.files.MakeDirectory("FOLDER.BAS");
  UseMode(4);
  const int seconds_before = rig.clock.time.second;
  // A missing file, a missing directory, a directory, then the real name.
  rig.keys.Type("NOPE\rNODIR\\DEMO\rFOLDER\rDEMO\r");
  rig.keys.Type(std::string(64, 'x'));
  EXPECT_EQ(ListSource(program), RunEnd::kMenu);
  EXPECT_EQ(ReadFile("DEMO.NEW"), CrLfLines(DemoCleaned(false)));
  // Three messages, each shown for at least one second.
  EXPECT_GE((rig.clock.time.second - seconds_before + 60) % 60, 3);
}

TEST_F(ListSourceRun, AnEmptyNameAfterAMissingFileEndsTheProgram) {
  UseMode(1);
  rig.keys.Type("NOPE\r\r");
  EXPECT_EQ(ListSource(program), RunEnd::kExit);
  // The prompt box drawn again over the message, with the empty input.
  EXPECT_EQ(RowText(screen(), 21, 15, 38), "Enter Source Filename > ");
  EXPECT_EQ(screen().color(), 0x07);
}

TEST_F(ListSourceRun, AnEmptyNameEndsTheProgramAndTouchesNothing) {
  UseMode(3);
  rig.keys.Type("\r");
  EXPECT_EQ(ListSource(program), RunEnd::kExit);
  EXPECT_EQ(screen().color(), 0x07);
  EXPECT_EQ(Names(), (std::vector<std::string>{"DEMO.BAS"}));
  EXPECT_EQ(rig.printer.bytes, "");
}

TEST_F(ListSourceRun, DriveAndDirectoryAreKeptForTheFilesButNotForTheHeaders) {
  WriteFile("qb/demo.bas", CrLfLines(kDemoSource));
  EXPECT_EQ(Run(2, "a:qb\\demo"), RunEnd::kMenu);
  EXPECT_EQ(PrinterLines(), DemoPrintout());

  EXPECT_EQ(Run(4, "A:QB\\DEMO"), RunEnd::kMenu);
  EXPECT_EQ(Names("qb"), (std::vector<std::string>{"demo.bas", "demo.new"}));
  EXPECT_EQ(ReadFile("qb/demo.new"), CrLfLines(DemoCleaned(false)));
  EXPECT_EQ(RowText(screen(), 23, 16, 62), "YOUR CLEANED FILE HAS BEEN SAVED AS qb/demo.new");
}

TEST_F(ListSourceRun, AnAbsoluteNameWritesTheCopyBesideTheSource) {
  WriteFile("qb/demo.bas", CrLfLines(kDemoSource));
  std::string dos_name = "C:" + dir_ + "/QB/DEMO";
  for (char& c : dos_name) {
    if (c == '/') c = '\\';
  }
  EXPECT_EQ(Run(4, dos_name), RunEnd::kMenu);
  EXPECT_EQ(ReadFile("qb/demo.new"), CrLfLines(DemoCleaned(false)));
}

TEST_F(ListSourceRun, ALowerCaseFileGetsALowerCaseCopy) {
  WriteFile("test.bas", CrLfLines(kDemoSource));
  EXPECT_EQ(Run(4, "test"), RunEnd::kMenu);
  EXPECT_EQ(Names(), (std::vector<std::string>{"DEMO.BAS", "test.bas", "test.new"}));
  EXPECT_EQ(ReadFile("test.new"), CrLfLines(DemoCleaned(false)));
  EXPECT_EQ(RowText(screen(), 23, 18, 61), "YOUR CLEANED FILE HAS BEEN SAVED AS test.new");
}

TEST_F(ListSourceRun, AUtf8FileNameIsShownInItsCharacters) {
  WriteFile("caf\u00E9.bas", CrLfLines(kDemoSource));
  EXPECT_EQ(Run(4, "caf\u00E9"), RunEnd::kMenu);
  EXPECT_EQ(ReadFile("caf\u00E9.new"), CrLfLines(DemoCleaned(false)));
  EXPECT_NE(RowText(screen(), 23).find("YOUR CLEANED FILE HAS BEEN SAVED AS caf\u00E9.new"),
            std::string::npos)
      << RowText(screen(), 23);
  // The page headers are code page 437, as the printer takes them.
  EXPECT_EQ(Run(2, "caf\u00E9"), RunEnd::kMenu);
  ASSERT_GE(PrinterLines().size(), 2u);
  EXPECT_NE(PrinterLines()[1].find(" CAF\x82.BAS "), std::string::npos) << PrinterLines()[1];
}

TEST_F(ListSourceRun, AShortNameGetsTheExtensionToo) {
  WriteFile("A.BAS", "PRINT 1\r\n");
  EXPECT_EQ(Run(4, "a"), RunEnd::kMenu);
  EXPECT_EQ(ReadFile("A.NEW"), "PRINT 1\r\n");
}

// Each run starts afresh, but for the last line emitted: the first statement
// of a run still looks back at the line the run before ended with. After a
// comment there, a block gets no comment box.
TEST_F(ListSourceRun, ANewRunStillSeesTheLastLineOfTheRunBefore) {
  WriteFile("LOOP.BAS", "DO\r\nLOOP\r\n");
  WriteFile("NOTE.BAS", "X = 1\r\n' the end\r\n");
  EXPECT_EQ(Run(3, "LOOP"), RunEnd::kMenu);
  EXPECT_NE(ReadFile("LOOP.NEW").find("COMMENT FOR DO LOOP"), std::string::npos);

  EXPECT_EQ(Run(3, "NOTE"), RunEnd::kMenu);
  EXPECT_EQ(Run(3, "LOOP"), RunEnd::kMenu);
  EXPECT_EQ(ReadFile("LOOP.NEW"), "     DO\r\n     LOOP\r\n");
}

TEST_F(ListSourceRun, AFullDiskLeavesTheEarlierCopyAndSaysSo) {
  WriteFile("DEMO.NEW", "OLD\r\n");
  rig.files.room = 40;
  EXPECT_EQ(Run(3, "DEMO"), RunEnd::kMenu);
  EXPECT_EQ(ReadFile("DEMO.NEW"), "OLD\r\n");
  EXPECT_EQ(Names(), (std::vector<std::string>{"DEMO.BAS", "DEMO.NEW"}));
  const std::string message = "YOUR CLEANED FILE COULD NOT BE SAVED: Disk full";
  EXPECT_EQ(RowText(screen(), 23, 16, 62), message);
  EXPECT_EQ(ScreenText(screen()).substr(ScreenText(screen()).size() - ClosingBar().size()),
            ClosingBar());
}

TEST_F(ListSourceRun, ADiskThatFillsUpMidWayStopsTheCheckAndLeavesTheEarlierCopy) {
  // A copy of many writes, the third of which fails: the check being shown
  // the copy gives it up with the run, which tells the failure, not a
  // change of meaning.
  std::string source;
  for (int i = 1; i <= 20000; ++i) source += "PRINT " + std::to_string(i) + ": X = X + 1\r\n";
  WriteFile("LONG.BAS", source);
  WriteFile("LONG.NEW", "OLD\r\n");
  rig.files.room = 150000;
  EXPECT_EQ(Run(4, "LONG", 20001), RunEnd::kMenu);
  EXPECT_EQ(ReadFile("LONG.NEW"), "OLD\r\n");
  EXPECT_EQ(Trim(RowText(screen(), 23)), "YOUR CLEANED FILE COULD NOT BE SAVED: Disk full");
  // The next run checks its copy afresh.
  rig.files.room = std::nullopt;
  EXPECT_EQ(Run(4, "LONG", 20001), RunEnd::kMenu);
  EXPECT_TRUE(ReadFile("LONG.NEW").starts_with("PRINT 1\r\nX = X + 1\r\nPRINT 2\r\n"));
}

TEST_F(ListSourceRun, ACopyThatIsNotTheSameProgramLeavesTheEarlierCopyAndSaysWhere) {
  // A fault in the making of the copy changes what is written: early, at
  // the very end, a copy cut short or one with a line too many. The
  // earlier copy stays and row 23 names the first source line whose
  // meaning would change.
  struct Fault {
    const char* what;
    std::function<std::string(std::string)> change;
    long line;
  };
  auto replaced = [](std::string from, std::string to) {
    return [from, to](std::string bytes) {
      if (std::size_t at = bytes.rfind(from); at != std::string::npos) {
        bytes.replace(at, from.size(), to);
      }
      return bytes;
    };
  };
  const std::vector<Fault> faults = {
      {"PRINT \"two\" made PRINT \"TWO\"", replaced("\"two\"", "\"TWO\""), 6},
      {"the last statement changed", replaced("END FUNCTION", "END SUB"), 20},
      {"the last line lost", replaced("END FUNCTION\r\n", ""), 20},
      {"a line too many", [](std::string bytes) { return bytes + "BEEP\r\n"; }, 20},
  };
  for (const Fault& fault : faults) {
    program.console.files().ChangeWrittenBytes(
        [&fault](std::string_view bytes) { return fault.change(std::string(bytes)); });
    for (int mode : {3, 4}) {
      SCOPED_TRACE(std::string(fault.what) + ", job " + std::to_string(mode));
      WriteFile("DEMO.NEW", "OLD\r\n");
      EXPECT_EQ(Run(mode, "DEMO"), RunEnd::kMenu);
      EXPECT_EQ(ReadFile("DEMO.NEW"), "OLD\r\n");
      EXPECT_EQ(Names(), (std::vector<std::string>{"DEMO.BAS", "DEMO.NEW"}));
      const std::string message = "YOUR CLEANED FILE COULD NOT BE SAVED: Meaning would change at line " +
                                  std::to_string(fault.line);
      EXPECT_EQ(Trim(RowText(screen(), 23)), message);
    }
  }
  // The same run without the fault saves the copy.
  program.console.files().ChangeWrittenBytes(nullptr);
  EXPECT_EQ(Run(4, "DEMO"), RunEnd::kMenu);
  EXPECT_EQ(ReadFile("DEMO.NEW"), CrLfLines(DemoCleaned(false)));
}

TEST_F(ListSourceRun, TextAfterACtrlZInMidFileIsNamedAndNoCopyLosesIt) {
  // The mark stands on line 2; the file's rules end every job there.
  const std::string source = "PRINT 1\r\nPRINT 2\x1aPRINT 3\r\nPRINT 4\r\n";
  const std::string note = "LINE 2: TEXT AFTER THE END-OF-FILE MARK (CTRL-Z) WAS NOT READ";
  for (int mode : {1, 2, 3, 4}) {
    SCOPED_TRACE("job " + std::to_string(mode));
    WriteFile("MARK.BAS", source);
    WriteFile("MARK.NEW", "OLD\r\n");
    rig.printer.bytes.clear();
    EXPECT_EQ(Run(mode, "MARK"), RunEnd::kMenu);
    EXPECT_EQ(ScreenText(screen()).find("PRINT 3"), std::string::npos);
    if (mode <= 2) {
      EXPECT_EQ(RowText(screen(), 23, 10, 70), note);
      EXPECT_EQ(mode == 2, rig.printer.bytes.find("PRINT\x1b" "F 2") != std::string::npos);
      EXPECT_EQ(rig.printer.bytes.find("PRINT\x1b" "F 3"), std::string::npos);
    } else {
      EXPECT_EQ(RowText(screen(), 23, 2, 78),
                "YOUR CLEANED FILE COULD NOT BE SAVED: Line 2: text after Ctrl-Z would be lost");
      EXPECT_EQ(ReadFile("MARK.NEW"), "OLD\r\n");
      EXPECT_EQ(Names(), (std::vector<std::string>{"DEMO.BAS", "MARK.BAS", "MARK.NEW"}));
    }
  }
  // A mark at the very end, with the line ends and marks DOS files carry
  // after it, hides nothing.
  WriteFile("MARK.BAS", "PRINT 1\r\n\x1a\r\n\x1a\x1a");
  EXPECT_EQ(Run(4, "MARK"), RunEnd::kMenu);
  EXPECT_EQ(ReadFile("MARK.NEW"), "PRINT 1\r\n");
  EXPECT_EQ(Run(1, "MARK"), RunEnd::kMenu);
  EXPECT_EQ(RowText(screen(), 23).find("CTRL-Z"), std::string::npos);
}

TEST_F(ListSourceRun, AFatalFailureLeavesTheEarlierCopyAndNoTemporaryFile) {
  WriteFile("DEMO.NEW", "OLD\r\n");
  // The third line is longer than a text can be: reading it is fatal.
  WriteFile("DEMO.BAS", "PRINT 1\r\nPRINT 2\r\n" + std::string(40000, 'A') + "\r\nPRINT 3\r\n");
  UseMode(4);
  TypeName("DEMO");
  EXPECT_THROW(ListSource(program), Failure);
  EXPECT_EQ(program.where.source_line, 3);
  // The fatal report closes every file.
  program.console.CloseAll();
  EXPECT_EQ(ReadFile("DEMO.NEW"), "OLD\r\n");
  EXPECT_EQ(Names(), (std::vector<std::string>{"DEMO.BAS", "DEMO.NEW"}));
}

TEST_F(ListSourceRun, TheLastLineOfTheRunBeforeStillCountsForTheFirstBox) {
  WriteFile("LOOP.BAS", "DO\r\nLOOP\r\n");
  WriteFile("NOTE.BAS", "' a note\r\n");
  const std::vector<std::string> boxed = Prefixed(kFive, Box(73, "COMMENT FOR DO LOOP", 26));
  std::vector<std::string> with_box = boxed;
  Append(with_box, {kFive + "DO", kFive + "LOOP"});

  EXPECT_EQ(Run(3, "LOOP"), RunEnd::kMenu);
  EXPECT_EQ(ReadFile("LOOP.NEW"), CrLfLines(with_box));
  // After a run that ended with a comment line, the DO counts as preceded
  // by a comment and gets no box.
  EXPECT_EQ(Run(3, "NOTE"), RunEnd::kMenu);
  EXPECT_EQ(Run(3, "LOOP"), RunEnd::kMenu);
  EXPECT_EQ(ReadFile("LOOP.NEW"), CrLfLines({kFive + "DO", kFive + "LOOP"}));
}

// An empty file goes straight to the end of the run.
class EmptySourceRun : public SourceRunTest {
 protected:
  EmptySourceRun() { WriteFile("DEMO.BAS", ""); }
};

TEST_F(EmptySourceRun, PrintJobStillPrintsTheIndexPageAndBothFormFeeds) {
  EXPECT_EQ(Run(2, "DEMO", 1), RunEnd::kMenu);
  std::vector<std::string> expected = {"\f"};
  Append(expected, PageHeader(1));
  Append(expected, IndexHeading());
  expected.push_back("\f");
  EXPECT_EQ(PrinterLines(), expected);
}

TEST_F(EmptySourceRun, ScreenJobShowsTheEmptyIndex) {
  EXPECT_EQ(Run(1, "DEMO", 1), RunEnd::kMenu);
  std::vector<std::string> shown = PageHeader(1);
  Append(shown, IndexHeading());
  std::string expected;
  for (int i = 0; i < 14; ++i) expected += Row("");
  for (const std::string& line : shown) expected += Row(line);
  for (int i = 0; i < 4; ++i) expected += Row("");
  expected += ClosingBar();
  EXPECT_EQ(ScreenText(screen()), expected);
  EXPECT_EQ(rig.printer.bytes, "");
}

TEST_F(EmptySourceRun, CleanJobsWriteAnEmptyCopy) {
  for (int mode : {3, 4}) {
    SCOPED_TRACE(mode);
    WriteFile("DEMO.NEW", "OLD\r\n");
    EXPECT_EQ(Run(mode, "DEMO", 1), RunEnd::kMenu);
    EXPECT_EQ(ReadFile("DEMO.NEW"), "");
    EXPECT_EQ(rig.printer.bytes, "");
    EXPECT_EQ(RowText(screen(), 23, 18, 61), "YOUR CLEANED FILE HAS BEEN SAVED AS DEMO.NEW");
  }
}

}  // namespace
}  // namespace strata::testing
