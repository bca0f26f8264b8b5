#include "host/terminal_display.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "console/screen_model.h"
#include "host/terminal_output.h"

namespace strata {
namespace {

/// Keeps every write separately.
class RecordingSink : public OutputSink {
 public:
  void Write(std::string_view bytes) override { writes.emplace_back(bytes); }
  std::vector<std::string> writes;
};

class TerminalDisplayTest : public ::testing::Test {
 protected:
  /// Presents urgently and returns what that one update wrote.
  std::string Update() {
    const std::size_t before = sink.writes.size();
    display.Present(screen, true);
    if (sink.writes.size() == before) return "";
    EXPECT_EQ(sink.writes.size(), before + 1) << "an update is one write";
    return sink.writes.back();
  }

  RecordingSink sink;
  int64_t now = 1000;
  // What the window did since the display last asked: nothing, or a new
  // size that fits the screen or not.
  std::optional<bool> window_change;
  TerminalDisplay display{sink, [this] { return now; },
                          [this] { return std::exchange(window_change, std::nullopt); }};
  ScreenModel screen;
};

TEST(TerminalColorsTest, PcColorsMapOntoSgr) {
  struct ColorCase {
    uint8_t attribute;
    const char* sgr;
  };
  const ColorCase cases[] = {
      {0x07, "\x1b[0;37;40m"},    // light grey on black
      {0x1B, "\x1b[0;96;44m"},    // light cyan on blue
      {0x1F, "\x1b[0;97;44m"},    // bright white on blue
      {0x70, "\x1b[0;30;47m"},    // black on light grey
      {0x4E, "\x1b[0;93;41m"},    // yellow on red
      {0x03, "\x1b[0;36;40m"},    // cyan on black (a shadow)
      {0x0C, "\x1b[0;91;40m"},    // light red
      {0x69, "\x1b[0;94;43m"},    // light blue on brown
      {0xCE, "\x1b[0;93;41;5m"},  // blinking yellow on red
      {0x85, "\x1b[0;35;40;5m"},  // blinking magenta
  };
  for (const ColorCase& c : cases) {
    EXPECT_EQ(SgrForAttribute(c.attribute), c.sgr) << std::hex << int(c.attribute);
  }
  for (int pc = 0; pc < 8; ++pc) EXPECT_EQ(AnsiColorOf(AnsiColorOf(pc)), pc);
}

TEST_F(TerminalDisplayTest, FirstUpdateClearsAndPaintsEveryCell) {
  screen.SetColor(11, 1);
  screen.ClearWindow();
  screen.SetCursor(25, 1);
  screen.SetColor(14, 4);
  screen.PutText("\xB1Z");
  std::string out = Update();
  ASSERT_EQ(out.rfind("\x1b[0m\x1b[2J", 0), 0u);
  // 24 rows of light cyan on blue in one run of colour, then row 25.
  EXPECT_NE(out.find("\x1b[0;96;44m" + std::string(80, ' ')), std::string::npos);
  EXPECT_NE(out.find("\x1b[25;1H\x1b[0;93;41m\u2592Z\x1b[0;37;40m "), std::string::npos);
  // Nothing changed: nothing written at all.
  EXPECT_EQ(Update(), "");
}

TEST_F(TerminalDisplayTest, OnlyChangedCellsAreWritten) {
  Update();
  screen.SetCursor(5, 10);
  screen.PutText("AB");
  screen.SetCursor(20, 79);
  screen.SetColor(15, 1);
  screen.PutText("C");
  screen.SetCursor(25, 1);
  EXPECT_EQ(Update(), "\x1b[5;10HAB\x1b[20;79H\x1b[0;97;44mC\x1b[25;1H");
  // The same text again changes no cell; the cursor move alone is sent.
  screen.SetCursor(5, 10);
  screen.SetColor(7, 0);
  screen.PutText("AB");
  EXPECT_EQ(Update(), "\x1b[5;12H");
}

TEST_F(TerminalDisplayTest, AttributeChangeAloneIsRedrawn) {
  screen.SetCursor(3, 1);
  screen.PutText("X");
  Update();
  screen.WriteAttribute(3, 1, 0x03);
  EXPECT_EQ(Update(), "\x1b[3;1H\x1b[0;36;40mX");
}

TEST_F(TerminalDisplayTest, WindowScrollIsARegionScrollAndTheNewRow) {
  screen.SetColor(11, 1);
  screen.ClearWindow();
  for (int row = 1; row <= 24; ++row) {
    screen.SetCursor(row, 1);
    screen.PutText("line " + std::to_string(row));
  }
  screen.SetCursor(25, 1);
  screen.PutText("status");
  screen.SetCursor(24, 1);
  Update();
  screen.SetCursor(24, 7);
  screen.EndLine();
  screen.PutText("line 25");
  std::string out = Update();
  ASSERT_EQ(out.rfind("\x1b[1;24r\x1b[24;1H\n\x1b[r", 0), 0u) << out;
  // Only row 24 is drawn after the scroll: the rows that moved are right.
  std::string rest = out.substr(std::string("\x1b[1;24r\x1b[24;1H\n\x1b[r").size());
  EXPECT_EQ(rest, "\x1b[24;1H\x1b[0;96;44mline 25" + std::string(73, ' ') + "\x1b[24;8H");
}

TEST_F(TerminalDisplayTest, ManyScrollsCostNoMoreThanTheScreen) {
  Update();
  screen.SetCursor(24, 1);
  for (int line = 0; line < 500; ++line) {
    screen.PutLine("a listing line of some length, with words " + std::to_string(line));
  }
  std::string out = Update();
  EXPECT_EQ(out.find("\x1b[1;24r"), std::string::npos);  // a full window's worth: redrawn
  display.Invalidate();
  screen.SetCursor(1, 1);
  EXPECT_LE(out.size(), Update().size());  // no more than painting the screen afresh
}

TEST_F(TerminalDisplayTest, ContinuousOutputIsRateLimited) {
  Update();
  screen.SetCursor(1, 1);
  screen.PutText("A");
  now += 10;
  display.Present(screen, false);
  EXPECT_EQ(sink.writes.size(), 1u);  // too soon after the last update
  now += TerminalDisplay::kFrameIntervalMs;
  display.Present(screen, false);
  ASSERT_EQ(sink.writes.size(), 2u);
  EXPECT_EQ(sink.writes.back(), "A");
  screen.PutText("B");
  EXPECT_EQ(Update(), "B");  // urgent: at once
}

TEST_F(TerminalDisplayTest, ResizeRepaintsEverything) {
  Update();
  window_change = true;
  EXPECT_TRUE(display.CheckWindow());
  std::string out = Update();
  EXPECT_EQ(out.rfind("\x1b[0m\x1b[2J", 0), 0u);
  EXPECT_GT(out.size(), 2000u);
}

TEST_F(TerminalDisplayTest, AWindowTooSmallShowsOneLineAndNothingElseUntilItFits) {
  screen.PutText("menu");
  Update();
  window_change = false;
  const std::size_t before = sink.writes.size();
  EXPECT_FALSE(display.CheckWindow());
  ASSERT_EQ(sink.writes.size(), before + 1);
  EXPECT_EQ(sink.writes.back(),
            "\x1b[0m\x1b[2J\x1b[1;1HEnlarge the window to 80 x 25 to go on\x1b[?25l");
  // Asked again with nothing new, it is still too small; what the program
  // draws meanwhile is held back.
  EXPECT_FALSE(display.CheckWindow());
  screen.PutText(" and more");
  EXPECT_EQ(Update(), "");
  // Large enough again: every cell is painted, with what was drawn meanwhile.
  window_change = true;
  EXPECT_TRUE(display.CheckWindow());
  const std::string out = Update();
  EXPECT_EQ(out.rfind("\x1b[0m\x1b[2J", 0), 0u);
  EXPECT_NE(out.find("menu and more"), std::string::npos);
}

TEST_F(TerminalDisplayTest, CursorIsPlacedAfterSymbolsAndTheLastColumn) {
  Update();
  screen.SetCursor(2, 1);
  screen.PutText(
      "\x01"
      "a\xC9"
      "b");  // smiley, a, box corner, b
  screen.SetCursor(3, 80);
  screen.PutText("z");
  EXPECT_EQ(Update(), "\x1b[2;1H\u263A\x1b[2;2Ha\u2554b\x1b[3;80Hz\x1b[3;80H");
}

TEST_F(TerminalDisplayTest, CursorIsShownOnlyWhileTheModelAsks) {
  EXPECT_NE(Update().find("\x1b[?25l"), std::string::npos);
  screen.SetCursor(21, 15);
  screen.ShowCursor(true);
  std::string shown = Update();
  EXPECT_NE(shown.find("\x1b[21;15H"), std::string::npos);
  EXPECT_NE(shown.find("\x1b[?25h"), std::string::npos);
  screen.PutText("A");
  EXPECT_EQ(Update().find("\x1b[?25"), std::string::npos) << "told once, not with every update";
  screen.ShowCursor(false);
  EXPECT_NE(Update().find("\x1b[?25l"), std::string::npos);
}

TEST_F(TerminalDisplayTest, BeepReachesTheTerminal) {
  Update();
  screen.PutText("\a\a");
  EXPECT_EQ(Update(), "\a");
}

}  // namespace
}  // namespace strata
