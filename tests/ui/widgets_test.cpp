#include "ui/widgets.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/memory_devices.h"
#include "support/paced_keys.h"
#include "support/screen_picture.h"

namespace strata {
namespace {

using testing::AttributeRuns;
using testing::PacedRig;
using testing::Rig;
using testing::RowText;
using testing::Times;

const std::string kUp = "\x1b[A";
const std::string kDown = "\x1b[B";
const std::string kEnter = "\r";

/// Fills rows 1-25 with light cyan on blue letters (a row's letter is
/// 'A' + row - 1), so that a shadow shows as 0x03 over kept characters.
void PaintBackground(Console& console) {
  console.SetColor(kListingColor);
  for (int row = 1; row <= 25; ++row) {
    console.SetCursor(row, 1);
    console.PutText(std::string(80, static_cast<char>('A' + row - 1)));
  }
}

int CountAttribute(const ScreenModel& screen, uint8_t attr) {
  int n = 0;
  for (int row = 1; row <= 25; ++row) {
    for (int col = 1; col <= 80; ++col) n += screen.At(row, col).attr == attr ? 1 : 0;
  }
  return n;
}

TEST(DrawBoxTest, MainMenuBoxFrameInsideAndShadow) {
  Rig rig;
  PaintBackground(rig.console);
  DrawBox(rig.console, 5, 2, 75, 10, kDialogColor, 1);
  const ScreenModel& screen = rig.console.screen();

  EXPECT_EQ(RowText(screen, 2, 5, 75), "╔" + Times(69, "═") + "╗");
  for (int row = 3; row <= 9; ++row) {
    EXPECT_EQ(RowText(screen, row, 5, 75), "║" + std::string(69, ' ') + "║") << "row " << row;
  }
  EXPECT_EQ(RowText(screen, 10, 5, 75), "╚" + Times(69, "═") + "╝");

  // Frame and inside in 0 on 7; right of it two darkened columns from row 3,
  // and row 11 darkened from column 6 to 77. The characters stay.
  EXPECT_EQ(AttributeRuns(screen, 2), "1B*4 70*71 1B*5");
  for (int row = 3; row <= 10; ++row) {
    EXPECT_EQ(AttributeRuns(screen, row), "1B*4 70*71 03*2 1B*3") << "row " << row;
    EXPECT_EQ(RowText(screen, row, 76, 77), std::string(2, static_cast<char>('A' + row - 1)));
  }
  EXPECT_EQ(AttributeRuns(screen, 11), "1B*5 03*72 1B*3");
  EXPECT_EQ(RowText(screen, 11), std::string(80, 'K'));
  EXPECT_EQ(AttributeRuns(screen, 12), "1B*80");
  EXPECT_EQ(AttributeRuns(screen, 1), "1B*80");

  // The colour stays set for what is printed into the box next.
  EXPECT_EQ(screen.color(), 0x70);
}

TEST(DrawBoxTest, ShadowKeepsBlinkAndDropsIntensityAndBackground) {
  Rig rig;
  rig.console.WriteAttribute(5, 11, 0xFF);  // blinking bright white on light grey
  rig.console.WriteAttribute(5, 12, 0x4E);  // yellow on red
  DrawBox(rig.console, 2, 2, 10, 6, kDialogColor, 1);
  EXPECT_EQ(rig.console.ReadAttribute(5, 11), 0x87);
  EXPECT_EQ(rig.console.ReadAttribute(5, 12), 0x06);
}

struct BoxCase {
  const char* name;
  int left, top, right, bottom, shadow;
  bool frame;        // the frame is drawn
  int shadow_cells;  // cells darkened
};

TEST(DrawBoxTest, RejectionsAndWhereTheShadowFits) {
  const BoxCase cases[] = {
      {"shadow fits at right 78", 10, 5, 78, 12, 1, true, 2 * 7 + 70},
      {"right 79 has no shadow", 10, 5, 79, 12, 1, true, 0},
      {"right 80 has no shadow", 10, 5, 80, 12, 1, true, 0},
      {"bottom 25 has no shadow", 10, 20, 40, 25, 1, true, 0},
      {"bottom 24 darkens row 25", 10, 20, 40, 24, 1, true, 2 * 4 + 32},
      {"shadow 0 is none", 10, 5, 40, 12, 0, true, 0},
      {"shadow 2 is none", 10, 5, 40, 12, 2, true, 0},
      {"smallest box", 10, 5, 12, 7, 1, true, 2 * 2 + 4},
      {"right - left = 1 draws nothing", 10, 5, 11, 12, 1, false, 0},
      {"bottom - top = 1 draws nothing", 10, 5, 40, 6, 1, false, 0},
      {"left 0 draws nothing", 0, 5, 40, 12, 1, false, 0},
      {"top 0 draws nothing", 10, 0, 40, 12, 1, false, 0},
      {"right 81 draws nothing", 10, 5, 81, 12, 1, false, 0},
      {"bottom 26 draws nothing", 10, 5, 40, 26, 1, false, 0},
      {"right left of left draws nothing", 40, 5, 10, 12, 1, false, 0},
  };
  for (const BoxCase& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    PaintBackground(rig.console);
    const std::string before = testing::ScreenText(rig.console.screen());
    DrawBox(rig.console, c.left, c.top, c.right, c.bottom, kDialogColor, c.shadow);
    const ScreenModel& screen = rig.console.screen();
    if (c.frame) {
      EXPECT_EQ(RowText(screen, c.top, c.left, c.left), "╔");
      EXPECT_EQ(RowText(screen, c.bottom, c.right, c.right), "╝");
      EXPECT_EQ(CountAttribute(screen, 0x70), (c.right - c.left + 1) * (c.bottom - c.top + 1));
    } else {
      EXPECT_EQ(testing::ScreenText(screen), before);
      EXPECT_EQ(CountAttribute(screen, 0x70), 0);
    }
    EXPECT_EQ(CountAttribute(screen, 0x03), c.shadow_cells);
  }
}

TEST(DrawBoxTest, ShadowOnRowTwentyFive) {
  Rig rig;
  PaintBackground(rig.console);
  DrawBox(rig.console, 10, 20, 40, 24, kDialogColor, 1);
  EXPECT_EQ(AttributeRuns(rig.console.screen(), 25), "1B*10 03*32 1B*38");
}

TEST(CenterTextTest, ColumnsHalvesToEvenNeverBelowOne) {
  struct {
    int length, column;
  } const cases[] = {
      {80, 1}, {79, 1}, {100, 1}, {26, 27}, {25, 28}, {24, 28}, {23, 28}, {0, 40}, {1, 40},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("length " + std::to_string(c.length));
    Rig rig;
    rig.console.SetColor(kNoticeColor);
    const std::string text(c.length, 'x');
    CenterText(rig.console, 7, text);
    const ScreenModel& screen = rig.console.screen();
    if (c.length > 0) {
      EXPECT_EQ(screen.At(7, c.column).ch, 'x');
      EXPECT_EQ(screen.At(7, c.column).attr, 0x4E);  // the colour already set
      if (c.column > 1) {
        EXPECT_EQ(screen.At(7, c.column - 1).ch, ' ');
      }
    }
    // No line end: the cursor stands after the text (81 is the pending wrap).
    if (c.length <= 80) {
      EXPECT_EQ(screen.row(), 7);
      EXPECT_EQ(screen.col(), c.column + c.length);
    }
    EXPECT_EQ(screen.color(), 0x4E);
  }
}

// ---------------------------------------------------------------------------
// MenuPick

const std::vector<std::string> kItems = {
    "Show Source Code On The Screen Only",
    "Print Source Code On Your Printer",
    "Clean & Insert Comment Lines In My Source Code",
    "Clean & Don't Add Comment Lines In My Source Code",
    "Exit The Program",
};

TEST(MenuPickTest, GeometryPaddingAndSelection) {
  Rig rig;
  PaintBackground(rig.console);
  rig.keys.Type(kDown + kDown + kEnter);
  EXPECT_EQ(MenuPick(rig.console, 15, 40, kItems, 5), 3);
  const ScreenModel& screen = rig.console.screen();

  // The box spans rows 12-18, columns 12-66, with its shadow.
  EXPECT_EQ(RowText(screen, 12, 12, 12), "╔");
  EXPECT_EQ(RowText(screen, 12, 66, 66), "╗");
  EXPECT_EQ(RowText(screen, 18, 12, 12), "╚");
  EXPECT_EQ(RowText(screen, 18, 66, 66), "╝");
  EXPECT_EQ(AttributeRuns(screen, 19), "1B*12 03*56 1B*12");

  // Items padded to 53 columns: the odd blank of "Exit The Program" (d = 37)
  // goes after it, that of the first item (d = 18) is even.
  EXPECT_EQ(RowText(screen, 13, 13, 65), std::string(9, ' ') + kItems[0] + std::string(9, ' '));
  EXPECT_EQ(RowText(screen, 17, 13, 65), std::string(18, ' ') + kItems[4] + std::string(19, ' '));
  EXPECT_EQ(RowText(screen, 15, 13, 65), std::string(4, ' ') + kItems[2] + std::string(3, ' '));

  // The chosen item in reverse video across the whole inside, the rest black
  // on light grey.
  for (int row = 13; row <= 17; ++row) {
    const char* expected =
        row == 15 ? "1B*11 70*1 07*53 70*1 03*2 1B*12" : "1B*11 70*55 03*2 1B*12";
    EXPECT_EQ(AttributeRuns(screen, row), expected) << "row " << row;
  }
}

TEST(MenuPickTest, CentreBelowOneFallsBackToTheMiddle) {
  Rig rig;
  rig.keys.Type(kEnter);
  const std::vector<std::string> items = {"ONE", "TWO", "SIX"};
  EXPECT_EQ(MenuPick(rig.console, 0, -3, items, 3), 1);
  // W = 7: top = round(9.5) = 10, left = round(35.5) = 36 (halves to even).
  const ScreenModel& screen = rig.console.screen();
  EXPECT_EQ(RowText(screen, 10, 36, 44), "╔═══════╗");
  EXPECT_EQ(RowText(screen, 11, 36, 44), "║  ONE  ║");
  EXPECT_EQ(RowText(screen, 14, 36, 44), "╚═══════╝");
}

/// The menu run with keys that arrive one at a time; returns the choice and
/// for each key whether the screen changed while it was handled.
struct PacedPick {
  int choice;
  std::vector<bool> redrawn;
};

PacedPick PickWithPacedKeys(const std::vector<std::string>& keys) {
  PacedRig rig;
  std::vector<uint64_t> versions;
  rig.keys.on_arrival = [&] { versions.push_back(rig.console.screen().version()); };
  for (const std::string& key : keys) rig.keys.TypeLater(key);
  PacedPick result;
  result.choice = MenuPick(rig.console, 15, 40, kItems, 5);
  versions.push_back(rig.console.screen().version());
  for (std::size_t i = 0; i + 1 < versions.size(); ++i) {
    result.redrawn.push_back(versions[i + 1] != versions[i]);
  }
  return result;
}

TEST(MenuPickTest, UpOnFirstAndDownOnLastChangeNothingAndDoNotWrap) {
  const PacedPick pick = PickWithPacedKeys({kUp, kDown, kDown, kDown, kDown, kDown, kEnter});
  EXPECT_EQ(pick.choice, 5);
  // Up on item 1: nothing; four Downs redraw; the fifth Down on the last
  // item does not; Enter returns without drawing.
  EXPECT_EQ(pick.redrawn, (std::vector<bool>{false, true, true, true, true, false, false}));
}

TEST(MenuPickTest, OtherKeysAreIgnoredWithoutARedraw) {
  const PacedPick pick =
      PickWithPacedKeys({"\x1b", "q", "5", " ", "\x1b[C", "\x1b[D", "\t", kDown, kEnter});
  EXPECT_EQ(pick.choice, 2);
  EXPECT_EQ(pick.redrawn,
            (std::vector<bool>{false, false, false, false, false, false, false, true, false}));
}

TEST(MenuPickTest, UpMovesBackAndEnterReturnsTheCurrentItem) {
  Rig rig;
  rig.keys.Type(kDown + kDown + kDown + kUp + kEnter);
  EXPECT_EQ(MenuPick(rig.console, 15, 40, kItems, 5), 3);
}

// ---------------------------------------------------------------------------
// WaitKey and WaitSeconds

TEST(WaitKeyTest, TakesOneKeyAndLeavesTheNext) {
  Rig rig;
  rig.keys.Type(kUp + "x");
  WaitKey(rig.console);
  // The arrow's two bytes were one key.
  EXPECT_EQ(rig.console.PollKey(), "x");
  EXPECT_EQ(rig.console.PollKey(), "");
}

TEST(WaitKeyTest, WaitsUntilAKeyArrives) {
  PacedRig rig;
  rig.keys.TypeLater("k");
  WaitKey(rig.console);
  EXPECT_TRUE(rig.keys.drained());
  EXPECT_GT(rig.display.urgent_presents, 0);  // the screen was shown while waiting
}

TEST(WaitSecondsTest, ReturnsAtTheCountthChangeOfTheSeconds) {
  for (int count : {1, 2, 3}) {
    SCOPED_TRACE("count " + std::to_string(count));
    Rig rig;
    rig.clock.time.second = 0;
    rig.clock.step_ms = 100;
    WaitSeconds(rig.console, count);
    // The first pass counts at once (second 0); each further one waits for
    // the next second. The clock has been read up to that second.
    EXPECT_EQ(rig.clock.time.second, count);
  }
}

TEST(WaitSecondsTest, CountZeroReturnsAfterTheFirstReadsWithoutWaiting) {
  Rig rig;
  rig.clock.step_ms = 400;  // a second change needs three reads
  WaitSeconds(rig.console, 0);
  // Two reads (the test and the new "last"): still in the first second.
  EXPECT_EQ(rig.clock.time.second, 0);
}

TEST(WaitSecondsTest, KeysTypedMeanwhileStayWaiting) {
  Rig rig;
  rig.keys.Type(kDown + kEnter);
  WaitSeconds(rig.console, 2);
  EXPECT_EQ(rig.console.PollKey(), std::string("\0P", 2));
  EXPECT_EQ(rig.console.PollKey(), "\r");
}

}  // namespace
}  // namespace strata
