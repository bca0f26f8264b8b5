/*
 * Runs the backdrop, the menu, start-up and the exit on a Rig of in-memory devices and compares
 * the screen left behind, cell by cell, with pictures written out by hand. The backdrop lines
 * carry their emphasis as brackets; Expect splits them into screen bytes and flags, and
 * ExpectBackdropRow holds a screen row against the result. Keys are queued before MainMenu is
 * called, because nothing else in these tests feeds it while it runs. Afterwards the mode flags,
 * the screen model, the clock and the files show what the call did.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "shell/start_up.h"
#include "support/memory_devices.h"
#include "support/screen_picture.h"

namespace strata {
namespace {

using testing::AttributeRuns;
using testing::Rig;
using testing::RowText;
using testing::Times;

// The cursor keys are the three-byte ANSI sequences, ESC [ B for down and ESC [ A for up.
const std::string kDown = "\x1b[B";
const std::string kUp = "\x1b[A";
const std::string kEnter = "\r";

// The sample listing as it must stand on rows 1-24, with the emphasised
// pieces in brackets.
const std::vector<std::string> kBackdrop = {
    "╔═══>[IF LEN](LEADLINE$) + [LEN](P$) > 78 [THEN]",
    "║         L = [LEN](P$)",
    "║    ╔═══>[FOR ]X = 78 - [LEN](LEADLINE$) [TO ]1 [STEP ]-1",
    "║    ║    ╔═══>[IF MID$](P$, X, 1) = \" \" [THEN]",
    "║    ║    ║         TEMP$ = [MID$](P$, X))",
    "║    ║    ║         KEYWORDS ",
    "║    ║    ║    ╔═══>[IF ]PRINTERFLAG% = 1 [THEN]",
    "║    ║    ║    ║         [LPRINT ]LEADLINE$; TEMP1$",
    "║    ║    ║    ╚═══>[END IF]",
    "║    ║    ║         LINENUMBER% + 1",
    "║    ║    ║    ╔═══>[IF LEN](LEADLINE$) = 0 [THEN]",
    "║    ║    ║    ║         [GOTO ]PRINT2",
    "║    ║    ║    ╚═══>[END IF]",
    "║    ║    ║    ╔═══>[IF MID$](LEADLINE$, [LEN](LEADLINE$) - 4, 5) = \"╔═══>\" [THEN]",
    "║    ║    ║    ║         [MID$](LEADLINE$, [LEN](LEADLINE$) - 4, 5) = \"║    \"",
    "║    ║    ║    ║         OLDLEADLINE$ = LEADLINE$",
    "║    ║    ║    ╚═══>[END IF ]",
    "║    ║    ║    ╔═══>[IF MID$](LEADLINE$, [LEN](LEADLINE$) - 4, 5) = \"║    \" [THEN]",
    "║    ║    ║    ║         [MID$](LEADLINE$, [LEN](LEADLINE$) - 4, 5) = \"║    \"",
    "║    ║    ║    ║         OLDLEADLINE$ = LEADLINE$",
    "║    ║    ║    ╚═══>[END IF ]",
    "║    ║    ║    ╔═══>[IF MID$](LEADLINE$, [LEN](LEADLINE$) - 4, 5) = \"╠═══>\" [THEN]",
    "║    ║    ║    ║         [MID$](LEADLINE$, [LEN](LEADLINE$) - 4, 5) = \"║    \"",
    "║    ║    ║    ║         OLDLEADLINE$ = LEADLINE$",
};

/// One backdrop line as screen bytes and, per byte, whether it is emphasised.
struct ExpectedLine {
  // Code page 437, one byte per character, so index + 1 is the screen column and the size is the
  // line's width.
  std::string bytes;
  // Kept the same length as bytes: flush appends to both together.
  std::vector<bool> bold;
};

// Splits the marked line at its brackets, which toggle the emphasis and are dropped from the text.
// "[IF ]X" becomes the bytes "IF X" with the flags true, true, true, false. A bracket can
// therefore not stand in the backdrop as a character of its own.
ExpectedLine Expect(const std::string& marked) {
  ExpectedLine line;
  std::string piece;
  bool bold = false;
  // Converts a whole piece at a time, because the loop below walks UTF-8 bytes and a character
  // such as ║ takes three of them. The flags are counted after the conversion, one per screen
  // cell. An empty piece adds nothing, so a line may begin with a bracket.
  auto flush = [&] {
    const std::string bytes = Utf8ToCp437(piece);
    line.bytes += bytes;
    line.bold.insert(line.bold.end(), bytes.size(), bold);
    piece.clear();
  };
  for (char c : marked) {
    if (c == '[' || c == ']') {
      // The pending piece still belongs to the old state, so it has to go out before bold changes.
      flush();
      bold = c == '[';
      continue;
    }
    piece += c;
  }
  // Text behind the last bracket is still pending here.
  flush();
  return line;
}

/// Checks row `row` against backdrop line `line`: the characters and, for
/// every cell of the line, light cyan or bright white on blue; the rest of
/// the row blank on blue.
void ExpectBackdropRow(const ScreenModel& screen, int row, int line) {
  SCOPED_TRACE("row " + std::to_string(row));
  const ExpectedLine expected = Expect(kBackdrop[line - 1]);
  // The expected line must be at most 80 bytes long, since the padding length is an unsigned
  // subtraction.
  const std::string padded = expected.bytes + std::string(80 - expected.bytes.size(), ' ');
  EXPECT_EQ(RowText(screen, row), testing::Cp437ToUtf8(padded));
  for (int col = 1; col <= 80; ++col) {
    const uint8_t attr = screen.At(row, col).attr;
    if (col <= static_cast<int>(expected.bytes.size())) {
      EXPECT_EQ(attr, expected.bold[col - 1] ? 0x1F : 0x1B) << "column " << col;
    } else {
      // The foreground is masked off because a blank cell does not show it.
      EXPECT_EQ(attr & 0xF0, 0x10) << "column " << col;  // blue background
    }
  }
}

TEST(DrawBackdropTest, LineKStandsOnRowKWithTheEmphasisedPieces) {
  Rig rig;
  // Something on row 25 that the backdrop must leave alone.
  rig.console.SetCursor(25, 1);
  rig.console.PutText("status");
  DrawBackdrop(rig.console);
  const ScreenModel& screen = rig.console.screen();
  for (int k = 1; k <= 24; ++k) ExpectBackdropRow(screen, k, k);
  EXPECT_EQ(RowText(screen, 25, 1, 8), "status  ");
  // Still grey on black, so the blue of the backdrop stopped above row 25.
  EXPECT_EQ(screen.At(25, 1).attr, 0x07);
  // Line 24 has no line end: the cursor stays after it.
  EXPECT_EQ(screen.row(), 24);
  EXPECT_EQ(screen.col(), static_cast<int>(Expect(kBackdrop[23]).bytes.size()) + 1);
}

// ---------------------------------------------------------------------------
// The menu screen.

struct MenuItem {
  std::string text;
  int blanks_before;  // of the 53 columns, halves to even
};
// In screen order, item i standing on row 12 + i. Item 3 has 46 characters and leaves 7 blanks, so
// 3.5 goes to 4; item 5 has 16 and leaves 37, so 18.5 goes to 18.
const std::vector<MenuItem> kItems = {
    {"Show Source Code On The Screen Only", 9},
    {"Print Source Code On Your Printer", 10},
    {"Clean & Insert Comment Lines In My Source Code", 4},
    {"Clean & Don't Add Comment Lines In My Source Code", 2},
    {"Exit The Program", 18},
};

// Fills the item to the 53 columns between the box sides, the odd blank falling where the rounding
// puts it: item 3 gets 4 blanks before and 53 - 4 - 46 = 3 after.
std::string Padded(const MenuItem& item) {
  const int after = 53 - item.blanks_before - static_cast<int>(item.text.size());
  return std::string(item.blanks_before, ' ') + item.text + std::string(after, ' ');
}

// All four edges count as inside. The point is given row first, but the box column first.
bool InBox(int row, int col, int left, int top, int right, int bottom) {
  return row >= top && row <= bottom && col >= left && col <= right;
}

// The shadow is two columns wide on the right, starting one row below the top, and one row high
// underneath, starting one column in. For the title box (5, 2, 75, 10) that is columns 76-77 on
// rows 3-10 and columns 6-77 on row 11.
bool InShadow(int row, int col, int left, int top, int right, int bottom) {
  return (row > top && row <= bottom && (col == right + 1 || col == right + 2)) ||
         (row == bottom + 1 && col > left && col <= right + 2);
}

TEST(MainMenuTest, TheWholeMenuScreen) {
  Rig rig;
  rig.keys.Type(kEnter);
  MainMenu(rig.program);
  EXPECT_EQ(rig.program.modes.RunMode, 1);

  // A second rig with nothing but the backdrop supplies the cells that the menu screen is compared
  // with.
  Rig plain;
  DrawBackdrop(plain.console);
  const ScreenModel& screen = rig.console.screen();
  const ScreenModel& backdrop = plain.console.screen();

  // Title box: rows 2-10, columns 5-75, the seven title lines centred on
  // rows 3-9 in the box's colours.
  EXPECT_EQ(RowText(screen, 2, 5, 75), "╔" + Times(69, "═") + "╗");
  EXPECT_EQ(RowText(screen, 10, 5, 75), "╚" + Times(69, "═") + "╝");
  EXPECT_EQ(RowText(screen, 3, 30, 48), "Strata Version 1.37");
  EXPECT_EQ(RowText(screen, 4, 18, 60), "For Microsoft Quick Basic up to Version 7.1");
  for (int row = 3; row <= 9; ++row) {
    SCOPED_TRACE("title row " + std::to_string(row));
    const std::string inside = RowText(screen, row, 6, 74);
    EXPECT_EQ(RowText(screen, row, 5, 5), "║");
    EXPECT_EQ(RowText(screen, row, 75, 75), "║");
    EXPECT_NE(inside, std::string(69, ' '));  // every title line says something
    if (row >= 5) {
      // The lines about the program and its makers name no product or company.
      std::string upper = inside;
      // The cast matters because toupper is undefined for negative values, which the bytes of
      // non-ASCII characters can be where char is signed.
      for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      EXPECT_EQ(upper.find("QUICK"), std::string::npos) << inside;
      EXPECT_EQ(upper.find("MICROSOFT"), std::string::npos) << inside;
    }
    // Placed by CenterText: from column (80 - n) / 2, halves to even.
    const int first = static_cast<int>(inside.find_first_not_of(' ')) + 6;
    // Offset 0 of inside is column 6, hence the + 6. Offsets are bytes, so they match columns as
    // long as the title text is ASCII.
    const int n = static_cast<int>(inside.find_last_not_of(' ')) + 6 - first + 1;
    const int half = (80 - n) / 2;
    // A title of 19 characters leaves 61, and 30.5 goes to the even 30; one of 21 leaves 59, and
    // 29.5 goes up to 30.
    EXPECT_EQ(first, (80 - n) % 2 == 0 || half % 2 == 0 ? half : half + 1);
  }

  // Row 25: the shaded bar in light cyan on blue.
  EXPECT_EQ(RowText(screen, 25), Times(80, "▒"));
  // One run of attribute 1B over 80 cells, so a single cell of another colour would split it.
  EXPECT_EQ(AttributeRuns(screen, 25), "1B*80");

  // Menu box rows 12-18, columns 12-66, item 1 highlighted.
  EXPECT_EQ(RowText(screen, 12, 12, 66), "╔" + Times(53, "═") + "╗");
  EXPECT_EQ(RowText(screen, 18, 12, 66), "╚" + Times(53, "═") + "╝");
  for (int i = 1; i <= 5; ++i) {
    SCOPED_TRACE("item " + std::to_string(i));
    EXPECT_EQ(RowText(screen, 12 + i, 13, 65), Padded(kItems[i - 1]));
    // The highlight is the other items' 70 with foreground and background swapped.
    EXPECT_EQ(AttributeRuns(screen, 12 + i, 13, 65), i == 1 ? "07*53" : "70*53");
  }

  // Every cell outside the two boxes: the backdrop, darkened under the
  // shadows and untouched elsewhere.
  for (int row = 1; row <= 24; ++row) {
    for (int col = 1; col <= 80; ++col) {
      // The boxes themselves were checked above.
      if (InBox(row, col, 5, 2, 75, 10) || InBox(row, col, 12, 12, 66, 18)) continue;
      SCOPED_TRACE("row " + std::to_string(row) + " column " + std::to_string(col));
      const Cell& cell = screen.At(row, col);
      const Cell& under = backdrop.At(row, col);
      EXPECT_EQ(cell.ch, under.ch);
      const bool shaded = InShadow(row, col, 5, 2, 75, 10) || InShadow(row, col, 12, 12, 66, 18);
      // The mask 0x87 clears the background and the intensity bit and keeps the rest of the
      // foreground: 0x1B turns into 0x03 and 0x1F into 0x07.
      EXPECT_EQ(cell.attr, shaded ? (under.attr & 0x87) : under.attr);
    }
  }
  // Rows 20-24 are the backdrop's own.
  for (int k = 20; k <= 24; ++k) ExpectBackdropRow(screen, k, k);
}

TEST(MainMenuTest, WaitsTwoSecondsBeforeTheTitleBox) {
  Rig rig;
  // Starting from 0 makes the final seconds value equal to the number of changes.
  rig.clock.time.second = 0;
  rig.keys.Type(kEnter);
  MainMenu(rig.program);
  // WaitSeconds 2 returns at the second change of the clock's seconds.
  EXPECT_EQ(rig.clock.time.second, 2);
}

TEST(MainMenuTest, EachChoiceSetsTheModeFlags) {
  struct {
    // Down keys ahead of Enter; the highlight starts on item 1, so this is run_mode - 1.
    int downs;
    int run_mode, printer, clean, comment;
  } const cases[] = {
      {0, 1, 0, 0, 0},
      {1, 2, 1, 0, 0},
      {2, 3, 0, 1, 1},
      {3, 4, 0, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("RunMode " + std::to_string(c.run_mode));
    Rig rig;
    // Flags left over from an earlier choice are all set afresh.
    rig.program.modes.PrinterFlag = 1 - c.printer;
    // Starting from the opposite of the expected value makes a flag that the menu fails to write
    // show up.
    rig.program.modes.CleanFlag = 1 - c.clean;
    rig.program.modes.CommentFlag = 1 - c.comment;
    std::string keys;
    for (int i = 0; i < c.downs; ++i) keys += kDown;
    rig.keys.Type(keys + kEnter);
    MainMenu(rig.program);
    EXPECT_EQ(rig.program.modes.RunMode, c.run_mode);
    EXPECT_EQ(rig.program.modes.PrinterFlag, c.printer);
    EXPECT_EQ(rig.program.modes.CleanFlag, c.clean);
    EXPECT_EQ(rig.program.modes.CommentFlag, c.comment);
  }
}

TEST(MainMenuTest, ExitChoiceLeavesTheFlagsAlone) {
  Rig rig;
  // A mixture of ones and zeros, so that neither clearing nor setting all three flags would pass.
  rig.program.modes.PrinterFlag = 1;
  rig.program.modes.CleanFlag = 1;
  rig.program.modes.CommentFlag = 0;
  rig.keys.Type(kDown + kDown + kDown + kDown + kEnter);
  MainMenu(rig.program);
  EXPECT_EQ(rig.program.modes.RunMode, 5);
  EXPECT_EQ(rig.program.modes.PrinterFlag, 1);
  EXPECT_EQ(rig.program.modes.CleanFlag, 1);
  EXPECT_EQ(rig.program.modes.CommentFlag, 0);
}

TEST(MainMenuTest, ASecondMenuStartsAgainAtItemOne) {
  Rig rig;
  rig.keys.Type(kDown + kDown + kEnter);
  MainMenu(rig.program);
  EXPECT_EQ(rig.program.modes.RunMode, 3);
  // Queued after the first menu has returned, so this Enter can act on the second one alone.
  rig.keys.Type(kEnter);
  MainMenu(rig.program);
  EXPECT_EQ(rig.program.modes.RunMode, 1);
  EXPECT_EQ(AttributeRuns(rig.console.screen(), 13, 13, 65), "07*53");
  // Row 15 is item 3, the earlier choice, which must have lost its highlight.
  EXPECT_EQ(AttributeRuns(rig.console.screen(), 15, 13, 65), "70*53");
}

TEST(MainMenuTest, KeysTypedBeforeTheWaitActOnTheMenu) {
  Rig rig;
  // All typed before the menu is drawn, during the backdrop and the wait.
  rig.keys.Type(kDown + kDown + kDown + kUp + kEnter);
  MainMenu(rig.program);
  EXPECT_EQ(rig.program.modes.RunMode, 3);
  EXPECT_TRUE(rig.keys.empty());
}

// ---------------------------------------------------------------------------
// Start-up and the end of the program.

TEST(StartUpTest, InitialStateClearedWindowAndKeywordTable) {
  Rig rig;
  Program& program = rig.program;
  program.modes.CleanFlag = 1;
  program.modes.CommentFlag = 1;
  // Row 25 lies outside the cleared rows 1-24, so this text must survive while the text on row 5
  // goes.
  rig.console.SetCursor(25, 1);
  rig.console.PutText("kept");
  rig.console.SetCursor(5, 5);
  rig.console.PutText("gone");

  StartUp(program);

  EXPECT_EQ(program.modes.CleanFlag, 0);
  EXPECT_EQ(program.modes.CommentFlag, 0);
  EXPECT_EQ(program.modes.PrinterFlag, 0);
  EXPECT_EQ(program.keywords.KeywordCount, 260);
  EXPECT_TRUE(IsKeyword(program.keywords, "PRINT"));
  const ScreenModel& screen = rig.console.screen();
  for (int row = 1; row <= 24; ++row) EXPECT_EQ(RowText(screen, row), std::string(80, ' '));
  EXPECT_EQ(RowText(screen, 25, 1, 4), "kept");
  // The cursor was left on row 5, so finding it at row 1, column 1 shows that StartUp moved it.
  EXPECT_EQ(screen.row(), 1);
  EXPECT_EQ(screen.col(), 1);
}

TEST(ExitProgramTest, GreyOnBlackCursorOnRowTwentyFiveFilesClosed) {
  Rig rig;
  const std::string path = "strata_exit_test.txt";
  // Left open on purpose: ExitProgram has to close it.
  rig.console.OpenWrite(2, path);
  rig.console.WriteLine(2, "kept");
  rig.console.SetColor(kListingColor);
  rig.console.SetCursor(3, 40);

  ExitProgram(rig.program);

  const ScreenModel& screen = rig.console.screen();
  EXPECT_EQ(screen.color(), 0x07);
  EXPECT_EQ(screen.row(), 25);
  EXPECT_EQ(screen.col(), 1);
  // An empty path means that channel 2 no longer has a file.
  EXPECT_EQ(rig.console.files().HostPath(2), "");
  EXPECT_EQ(rig.files.ReadAll(path), "kept\r\n");
}

}  // namespace
}  // namespace strata
