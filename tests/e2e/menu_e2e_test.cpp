// The real program in a pseudo-terminal: the menu screen as the terminal
// shows it, the menu worked with typed keys, and the terminal given back
// on the way out.

#include <gtest/gtest.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "console/screen_model.h"
#include "support/corpus.h"
#include "support/pty_terminal.h"
#include "support/screen_picture.h"
#include "support/subprocess.h"

namespace strata {
namespace {

using testing::CorpusPath;
using testing::PtyTerminal;

constexpr uint8_t kDialog = 0x70;      // black on light grey
constexpr uint8_t kShadowMask = 0x87;  // a shadow keeps blink and the dim foreground

const char* const kMenuItems[] = {
    "Show Source Code On The Screen Only",
    "Print Source Code On Your Printer",
    "Clean & Insert Comment Lines In My Source Code",
    "Clean & Don't Add Comment Lines In My Source Code",
    "Exit The Program",
};

const std::string kDown = "\x1b[B";
const std::string kUp = "\x1b[A";

struct Piece {
  const char* text;  // UTF-8
  bool bold;
};

/// The sample listing of the backdrop, one list of pieces per line.
std::vector<std::vector<Piece>> BackdropLines() {
  const std::vector<Piece> line14 = {{"║    ║    ║    ╔═══>", false},
                                     {"IF MID$", true},
                                     {"(LEADLINE$, ", false},
                                     {"LEN", true},
                                     {"(LEADLINE$) - 4, 5) = ", false},
                                     {"\"", false},
                                     {"╔═══>", false},
                                     {"\"", false},
                                     {" ", false},
                                     {"THEN", true}};
  const std::vector<Piece> line15 = {
      {"║    ║    ║    ║         ", false}, {"MID$", true}, {"(LEADLINE$, ", false}, {"LEN", true},
      {"(LEADLINE$) - 4, 5) = ", false},    {"\"", false},  {"║    ", false},        {"\"", false}};
  const std::vector<Piece> line16 = {{"║    ║    ║    ║         OLDLEADLINE$ = LEADLINE$", false}};
  const std::vector<Piece> line17 = {{"║    ║    ║    ╚═══>", false}, {"END IF ", true}};
  std::vector<Piece> line18 = line14;
  line18[6].text = "║    ";
  std::vector<Piece> line22 = line14;
  line22[6].text = "╠═══>";
  return {
      {{"╔═══>", false},
       {"IF LEN", true},
       {"(LEADLINE$) + ", false},
       {"LEN", true},
       {"(P$) > 78 ", false},
       {"THEN", true}},
      {{"║         L = ", false}, {"LEN", true}, {"(P$)", false}},
      {{"║    ╔═══>", false},
       {"FOR ", true},
       {"X = 78 - ", false},
       {"LEN", true},
       {"(LEADLINE$) ", false},
       {"TO ", true},
       {"1 ", false},
       {"STEP ", true},
       {"-1", false}},
      {{"║    ║    ╔═══>", false},
       {"IF MID$", true},
       {"(P$, X, 1) = ", false},
       {"\"", false},
       {" ", false},
       {"\"", false},
       {" ", false},
       {"THEN", true}},
      {{"║    ║    ║         TEMP$ = ", false}, {"MID$", true}, {"(P$, X))", false}},
      {{"║    ║    ║         KEYWORDS ", false}},
      {{"║    ║    ║    ╔═══>", false},
       {"IF ", true},
       {"PRINTERFLAG% = 1 ", false},
       {"THEN", true}},
      {{"║    ║    ║    ║         ", false}, {"LPRINT ", true}, {"LEADLINE$; TEMP1$", false}},
      {{"║    ║    ║    ╚═══>", false}, {"END IF", true}},
      {{"║    ║    ║         LINENUMBER% + 1", false}},
      {{"║    ║    ║    ╔═══>", false},
       {"IF LEN", true},
       {"(LEADLINE$) = 0 ", false},
       {"THEN", true}},
      {{"║    ║    ║    ║         ", false}, {"GOTO ", true}, {"PRINT2", false}},
      {{"║    ║    ║    ╚═══>", false}, {"END IF", true}},
      line14,
      line15,
      line16,
      line17,
      line18,
      line15,
      line16,
      line17,
      line22,
      line15,
      line16,
  };
}

/// Half to the even neighbour, as the PC rounds.
int RoundHalfEven(double x) { return static_cast<int>(std::nearbyint(x)); }

/// Darkens a cell as a shadow does.
void Shade(ScreenModel& screen, int row, int col) {
  screen.WriteAttribute(row, col, screen.ReadAttribute(row, col) & kShadowMask);
}

/// A double-line frame filled with blanks in one colour, with the shadow
/// two columns right and one row down.
void Box(ScreenModel& screen, int left, int top, int right, int bottom, uint8_t attribute) {
  screen.SetColor(attribute & 15, attribute >> 4);
  const int w = right - left - 1;
  for (int row = top; row <= bottom; ++row) {
    screen.SetCursor(row, left);
    // A row of the box: its left corner or side, the fill, its right one.
    const bool edge = row == top || row == bottom;
    std::string line(w + 2, edge ? '\xCD' : ' ');
    line.front() = row == top ? '\xC9' : row == bottom ? '\xC8' : '\xBA';
    line.back() = row == top ? '\xBB' : row == bottom ? '\xBC' : '\xBA';
    screen.PutText(line);
  }
  for (int row = top + 1; row <= bottom; ++row) {
    Shade(screen, row, right + 1);
    Shade(screen, row, right + 2);
  }
  for (int col = left + 1; col <= right + 2; ++col) Shade(screen, bottom + 1, col);
}

void Centred(ScreenModel& screen, int row, const std::string& text) {
  screen.SetCursor(row, std::max(1, RoundHalfEven((80 - static_cast<int>(text.size())) / 2.0)));
  screen.PutText(text);
}

/// The menu screen with item `selected` highlighted, drawn from what the
/// program is meant to show (title lines 3 to 7 left blank: their words
/// are the program's own).
ScreenModel ExpectedMenuScreen(int selected) {
  ScreenModel screen;
  screen.SetColor(11, 1);
  screen.ClearWindow();
  screen.SetCursor(11, 1);
  const auto lines = BackdropLines();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    for (const Piece& piece : lines[i]) {
      screen.SetColor(piece.bold ? 15 : 11, 1);
      screen.PutText(Utf8ToCp437(piece.text));
    }
    if (i + 1 < lines.size()) screen.EndLine();
  }
  Box(screen, 5, 2, 75, 10, kDialog);
  screen.SetColor(0, 7);
  Centred(screen, 3, "Strata Version 1.37");
  Centred(screen, 4, "For Microsoft Quick Basic up to Version 7.1");
  screen.SetColor(11, 1);
  Centred(screen, 25, std::string(80, '\xB1'));

  const int width = 49 + 4;
  Box(screen, 12, 12, 66, 18, kDialog);
  for (int i = 1; i <= 5; ++i) {
    const int d = width - static_cast<int>(std::string(kMenuItems[i - 1]).size());
    const int before = RoundHalfEven(d / 2.0);
    screen.SetColor(i == selected ? 7 : 0, i == selected ? 0 : 7);
    screen.SetCursor(12 + i, 13);
    screen.PutText(std::string(before, ' ') + kMenuItems[i - 1] + std::string(d - before, ' '));
  }
  return screen;
}

/// The cells of the title box's own lines 3 to 7 (rows 5 to 9 inside the
/// frame), whose words the test does not know.
bool IsOwnTitleText(int row, int col) { return row >= 5 && row <= 9 && col >= 6 && col <= 74; }

/// Compares every cell of the terminal with the expected screen and
/// reports the first few that differ. With up > 0 the terminal shows the
/// screen moved up by that many rows (its top rows gone).
void ExpectScreen(const testing::VirtualTerminal& term, const ScreenModel& expected, int up = 0) {
  int differences = 0;
  for (int row = 1; row <= 25 - up; ++row) {
    for (int col = 1; col <= 80; ++col) {
      const Cell& want = expected.At(row + up, col);
      const bool own = IsOwnTitleText(row + up, col);
      const bool char_ok = own || term.Byte(row, col) == want.ch;
      const bool attr_ok = term.Attribute(row, col) == want.attr;
      if (char_ok && attr_ok) continue;
      if (++differences <= 8) {
        ADD_FAILURE() << "row " << row << " col " << col << ": shows byte "
                      << int(term.Byte(row, col)) << " attribute " << term.Attribute(row, col)
                      << ", expected byte " << int(want.ch) << " attribute " << int(want.attr)
                      << "\nrow as shown: " << term.RowText(row);
      }
    }
  }
  EXPECT_EQ(differences, 0);
}

/// The terminal modes that matter for the user's shell afterwards.
void ExpectModesRestored(const PtyTerminal& term) {
  const termios before = term.initial_modes();
  const termios after = term.CurrentModes();
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_EQ(after.c_oflag, before.c_oflag);
  EXPECT_EQ(after.c_cflag, before.c_cflag);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_cc[VMIN], before.c_cc[VMIN]);
  EXPECT_EQ(after.c_cc[VTIME], before.c_cc[VTIME]);
  EXPECT_TRUE(after.c_lflag & ICANON);
  EXPECT_TRUE(after.c_lflag & ECHO);
  EXPECT_TRUE(after.c_lflag & ISIG);
}

/// After the program, a line longer than the terminal wraps again (the
/// program turned automatic wrap off while it ran) and scrolling reaches
/// row 25 again.
void ExpectWrapAndRegionRestored(PtyTerminal& term) {
  testing::VirtualTerminal wrap(25, 80);
  wrap.Feed(term.output());
  wrap.Feed("\x1b[20;1H" + std::string(81, 'w'));
  EXPECT_EQ(wrap.RowText(20), std::string(80, 'w'));
  EXPECT_EQ(wrap.RowText(21, 1, 1), "w") << "automatic wrap is still off";

  testing::VirtualTerminal scroll(25, 80);
  scroll.Feed(term.output());
  const std::string bottom_row = scroll.RowText(25);
  scroll.Feed("\x1b[25;1H\n");
  EXPECT_EQ(scroll.RowText(24), bottom_row) << "the scrolling region is still set";
}

/// The way out left the terminal tidy: the picture moved up by one row,
/// the cursor at column 1 of a fresh row 25 in the terminal's own colours,
/// so that what the shell writes next stands there, below the picture.
/// picture_row_25 is what the program showed on its row 25 (UTF-8).
void ExpectTidyEnd(const PtyTerminal& term, const std::string& picture_row_25) {
  EXPECT_EQ(term.screen().cursor_row(), 25);
  EXPECT_EQ(term.screen().cursor_col(), 1);
  EXPECT_TRUE(term.screen().cursor_visible());
  EXPECT_EQ(term.screen().RowText(24), picture_row_25);
  testing::VirtualTerminal shell(25, 80);
  shell.Feed(term.output());
  shell.Feed("$ ls");
  EXPECT_EQ(shell.RowText(25), "$ ls" + std::string(76, ' '));
  for (int col : {1, 4, 80}) {
    EXPECT_EQ(shell.Attribute(25, col), -1) << "colour left set, column " << col;
  }
  EXPECT_EQ(shell.RowText(24), picture_row_25);
}

std::string Shade80() {
  std::string shade;
  for (int i = 0; i < 80; ++i) shade += "\u2592";
  return shade;
}

class MenuEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() /
          ("strata_menu_e2e_" + std::to_string(::getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  PtyTerminal::Options At80x25() {
    PtyTerminal::Options options;
    options.working_dir = dir.string();
    return options;
  }

  std::filesystem::path dir;
};

TEST_F(MenuEndToEnd, MenuScreenCellForCellAndExitRestoresTheTerminal) {
  PtyTerminal term(At80x25());
  ASSERT_TRUE(term.WaitForTextOnRow(17, "Exit The Program")) << term.screen().ScreenText();
  term.Settle();
  {
    SCOPED_TRACE("menu as first drawn");
    ExpectScreen(term.screen(), ExpectedMenuScreen(1));
  }
  // The maker's lines stand centred in the box's colours.
  for (int row = 5; row <= 9; ++row) {
    std::string text = term.screen().RowText(row, 6, 74);
    EXPECT_NE(text.find_first_not_of(' '), std::string::npos) << "title row " << row << " is empty";
  }
  EXPECT_FALSE(term.screen().cursor_visible());

  for (int i = 0; i < 4; ++i) term.Type(kDown);
  term.Settle();
  term.Type("\r");
  std::optional<int> status = term.WaitForExit();
  ASSERT_TRUE(status.has_value()) << "the program did not end";
  EXPECT_EQ(*status, 0);
  {
    SCOPED_TRACE("screen left behind, one row up");
    ExpectScreen(term.screen(), ExpectedMenuScreen(5), 1);
  }
  ExpectTidyEnd(term, Shade80());
  ExpectModesRestored(term);
  ExpectWrapAndRegionRestored(term);
  // The screen was never switched to the alternate buffer.
  EXPECT_EQ(term.output().find("\x1b[?1049h"), std::string::npos);
  EXPECT_EQ(term.output().find("\x1b[?47h"), std::string::npos);
}

TEST_F(MenuEndToEnd, KeysTypedDuringTheWaitActOnTheMenu) {
  PtyTerminal term(At80x25());
  // The backdrop is up and the program is in its two-second wait.
  ASSERT_TRUE(term.WaitForText("OLDLEADLINE$ = LEADLINE$"));
  ASSERT_EQ(term.screen().FindRow("Exit The Program"), 0);
  term.Type(kDown + kDown + kDown + kUp + "\x03" + "x");  // Ctrl-C and a letter change nothing
  ASSERT_TRUE(term.WaitForTextOnRow(17, "Exit The Program"));
  term.Settle();
  ExpectScreen(term.screen(), ExpectedMenuScreen(3));
  EXPECT_TRUE(term.running());
  // Up on the first item stays there; Down past the last does nothing.
  term.Type(kUp + kUp + kUp + kUp);
  term.Settle();
  ExpectScreen(term.screen(), ExpectedMenuScreen(1));
  term.Type(kDown + kDown + kDown + kDown + kDown + kDown);
  term.Settle();
  ExpectScreen(term.screen(), ExpectedMenuScreen(5));
  term.Type("\r");
  EXPECT_EQ(term.WaitForExit(), 0);
}

TEST_F(MenuEndToEnd, SignalRestoresTheTerminalAndEndsTheProgram) {
  for (int signal_number : {SIGTERM, SIGHUP, SIGINT}) {
    SCOPED_TRACE(signal_number);
    PtyTerminal term(At80x25());
    ASSERT_TRUE(term.WaitForTextOnRow(17, "Exit The Program"));
    term.Settle();
    term.Signal(signal_number);
    std::optional<int> status = term.WaitForExit();
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, 128 + signal_number);
    ExpectModesRestored(term);
    EXPECT_TRUE(term.screen().cursor_visible());
    ExpectWrapAndRegionRestored(term);
    // The screen stays as it was, above the fresh line.
    EXPECT_EQ(term.screen().RowBytes(16, 31, 46), "Exit The Program");
    ExpectTidyEnd(term, Shade80());
  }
}

TEST_F(MenuEndToEnd, EveryOtherWayOutLeavesTheTerminalTidy) {
  // 300 lines keep the run going long enough for the space bar typed
  // behind the name to pause it at its first line.
  {
    std::ofstream source(dir / "LONG.BAS", std::ios::binary);
    for (int i = 0; i < 300; ++i) source << "PRINT " << i << "\r\n";
  }
  struct WayOut {
    const char* name;
    int item;              // the menu item chosen
    std::string keys;      // typed at the file prompt
    const char* wait_for;  // then, before the last key
    int status;
  };
  // A folder where the cleaned copy should go: it cannot be saved, and the
  // program ends with the error report.
  std::filesystem::create_directory(dir / "LONG.NEW");
  const std::vector<WayOut> ways = {
      {"empty name", 1, "\r", nullptr, 0},
      {"Ctrl-C at the prompt", 1, "LO\x03", "Hit any key to return to system", 0},
      {"fatal report", 4, "LONG\r", "Hit any key to return to system", 255},
  };
  for (const WayOut& way : ways) {
    SCOPED_TRACE(way.name);
    PtyTerminal term(At80x25());
    ASSERT_TRUE(term.WaitForTextOnRow(17, "Exit The Program"));
    std::string down;
    for (int i = 1; i < way.item; ++i) down += kDown;
    term.Type(down + "\r");
    ASSERT_TRUE(term.WaitForTextAt(21, 15, "Enter Source Filename > "));
    term.Type(way.keys);
    if (way.wait_for != nullptr) {
      ASSERT_TRUE(term.WaitForText(way.wait_for)) << term.screen().ScreenText();
      // Keys typed in the report's first second are dropped.
      std::this_thread::sleep_for(std::chrono::milliseconds(1200));
      term.Type("x");
    }
    std::optional<int> status = term.WaitForExit();
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, way.status);
    ExpectModesRestored(term);
    ExpectWrapAndRegionRestored(term);
    testing::VirtualTerminal last(25, 80);
    const std::string& out = term.output();
    // What the picture's row 25 was just before the terminal was given back.
    last.Feed(out.substr(0, out.rfind("\x18")));
    ExpectTidyEnd(term, last.RowText(25));
  }
}

TEST_F(MenuEndToEnd, ClosingTheTerminalDuringACleanRunLeavesNoTemporaryFile) {
  STRATA_NEEDS_CORPUS();
  std::filesystem::create_symlink(CorpusPath("inferno986return__qbasic-samples/INVNTORY.BAS"),
                                  dir / "invntory.bas");
  PtyTerminal term(At80x25());
  ASSERT_TRUE(term.WaitForTextOnRow(17, "Exit The Program"));
  term.Type(kDown + kDown + kDown + "\r");
  ASSERT_TRUE(term.WaitForTextAt(21, 15, "Enter Source Filename > "));
  // The space bar right behind the name pauses the run at its first line,
  // while the cleaned copy is being written.
  term.Type("invntory\r ");
  ASSERT_TRUE(term.WaitForTextOnRow(25, "PRESS <ESC> KEY TO QUIT!"));
  term.Settle();
  term.Signal(SIGHUP);
  EXPECT_EQ(term.WaitForExit(), 128 + SIGHUP);
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    names.push_back(entry.path().filename());
  }
  EXPECT_EQ(names, (std::vector<std::string>{"invntory.bas"}));
}

TEST_F(MenuEndToEnd, WindowSizeChangeRepaintsTheScreen) {
  PtyTerminal term(At80x25());
  ASSERT_TRUE(term.WaitForTextOnRow(17, "Exit The Program"));
  term.Settle();
  const std::size_t before = term.output().size();
  term.Resize(30, 100);
  term.Settle();
  const std::string repaint = term.output().substr(before);
  EXPECT_NE(repaint.find("\x1b[2J"), std::string::npos);
  ExpectScreen(term.screen(), ExpectedMenuScreen(1));
  term.Type(kDown + kDown + kDown + kDown + "\r");
  EXPECT_EQ(term.WaitForExit(), 0);
}

// Shrunk below 80 x 25, the window says so in one line and the program
// takes no key but ESC and Ctrl-C; large enough again, it is painted as
// before and the program goes on, a run where it was held.
TEST_F(MenuEndToEnd, AWindowTooSmallIsToldAndTheProgramWaitsForIt) {
  const std::string kTooSmall = "Enlarge the window to 80 x 25 to go on";
  PtyTerminal term(At80x25());
  ASSERT_TRUE(term.WaitForTextOnRow(17, "Exit The Program"));
  term.Settle();
  term.Resize(20, 70);
  ASSERT_TRUE(term.WaitForTextOnRow(1, kTooSmall)) << term.screen().ScreenText();
  term.Settle();
  EXPECT_EQ(term.screen().RowText(1), kTooSmall + std::string(80 - kTooSmall.size(), ' '));
  for (int row = 2; row <= 25; ++row) EXPECT_EQ(term.screen().RowText(row), std::string(80, ' '));
  // Keys typed meanwhile are dropped: Down and Enter choose nothing.
  term.Type(kDown + kDown + "\r");
  term.Settle();
  EXPECT_EQ(term.screen().FindRow("Exit The Program"), 0);
  EXPECT_TRUE(term.running());
  term.Resize(25, 80);
  ASSERT_TRUE(term.WaitForTextOnRow(17, "Exit The Program"));
  term.Settle();
  ExpectScreen(term.screen(), ExpectedMenuScreen(1));

  // A run held while the window is too small: job 1 over a long program,
  // the window shrunk as it starts.
  const testing::ProcessResult made = testing::RunProcess({STRATA_MAKE_PROGRAM, "500000"});
  ASSERT_EQ(made.status, 0) << made.err;
  {
    std::ofstream source(dir / "BIG.BAS", std::ios::binary);
    source << made.out;
  }
  term.Type("\r");
  ASSERT_TRUE(term.WaitForTextAt(21, 15, "Enter Source Filename > "));
  // Keys that wait to be read when the window shrinks are dropped: the
  // window shrinks once the run has begun.
  term.Type("BIG\r");
  ASSERT_TRUE(term.WaitForTextOnRow(25, "PRESS <ESC> KEY TO QUIT!", 20000));
  term.Resize(20, 70);
  ASSERT_TRUE(term.WaitForTextOnRow(1, kTooSmall));
  term.Settle(500);
  EXPECT_EQ(term.screen().FindRow("PRESS ANY KEY TO CONTINUE!"), 0) << "the run went on";
  term.Resize(24, 80);  // still a row short
  term.Settle(300);
  EXPECT_EQ(term.screen().FindRow(kTooSmall), 1);
  term.Resize(30, 100);
  // The run goes on to its end; its listing is all there to read back.
  ASSERT_TRUE(term.WaitForTextAt(25, 27, "PRESS ANY KEY TO CONTINUE!", 20000))
      << term.screen().ScreenText();
  term.Settle();
  EXPECT_EQ(term.screen().FindRow(kTooSmall), 0);
  term.Type("\x1b[H");
  term.Settle();
  EXPECT_NE(term.screen().RowText(2).find("BIG.BAS"), std::string::npos);
  EXPECT_NE(term.screen().RowText(2).find("PAGE# 1"), std::string::npos);
  // ESC is taken while the window is too small: it goes on to the menu.
  term.Resize(20, 70);
  ASSERT_TRUE(term.WaitForTextOnRow(1, kTooSmall));
  term.Type("\x1b");
  term.Settle(300);
  term.Resize(25, 80);
  ASSERT_TRUE(term.WaitForTextOnRow(17, "Exit The Program"));
  term.Type(kDown + kDown + kDown + kDown + "\r");
  EXPECT_EQ(term.WaitForExit(), 0);
}

TEST_F(MenuEndToEnd, TooSmallTerminalIsRefusedBeforeAnythingIsDrawn) {
  for (auto [rows, cols] : {std::pair{25, 79}, std::pair{24, 80}}) {
    PtyTerminal::Options options = At80x25();
    options.rows = rows;
    options.cols = cols;
    PtyTerminal term(options);
    std::optional<int> status = term.WaitForExit();
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, 1);
    EXPECT_NE(term.output().find("at least 80 columns by 25 rows"), std::string::npos)
        << term.output();
    EXPECT_EQ(term.output().find('\x1b'), std::string::npos) << "something was drawn";
    EXPECT_EQ(std::count(term.output().begin(), term.output().end(), '\n'), 1);
  }
}

TEST(NoTerminalEndToEnd, RefusedWithAMessage) {
  testing::CapturedRun run = testing::RunWithoutTerminal("", "\r\x1b[B\r");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("must be a terminal"), std::string::npos) << run.err;
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1);
  EXPECT_EQ(run.out, "");
}

}  // namespace
}  // namespace strata
