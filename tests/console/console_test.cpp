#include "console/console.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "console/condition.h"
#include "host/headless_ports.h"
#include "host/terminal_display.h"
#include "host/terminal_output.h"
#include "support/memory_devices.h"
#include "support/screen_picture.h"

namespace strata {
namespace {

using testing::RowBytes;

std::string Padded(const std::string& text) { return text + std::string(80 - text.size(), ' '); }

TEST(ConsolePollKey, ReturnsWaitingKeysInOrderAndNothingWhenNoneWait) {
  testing::Rig rig;
  EXPECT_EQ(rig.console.PollKey(), "");
  rig.keys.Type(
      "\x1b[A"
      "a\r");
  EXPECT_EQ(rig.console.PollKey(), std::string("\0H", 2));
  EXPECT_EQ(rig.console.PollKey(), "a");
  EXPECT_EQ(rig.console.PollKey(), "\r");
  EXPECT_EQ(rig.console.PollKey(), "");
  // A poll that finds nothing brings the display up to date.
  EXPECT_GT(rig.display.urgent_presents, 0);
}

TEST(ConsolePollKey, OnlyAProgramThatWaitsPresentsAtOnceAndRests) {
  // The reading loop polls once per source line. Blank lines draw nothing,
  // yet the program is busy with the file, not waiting: the display keeps
  // its own pace and the loop never rests.
  std::string source;
  for (int i = 0; i < 3; ++i) source += "PRINT\r\n" + std::string(200, '\n');
  testing::Rig rig;
  rig.files.Store("POLL.BAS", source);
  rig.console.OpenRead(1, "POLL.BAS");
  while (!rig.console.AtEnd(1)) {
    const std::string line = rig.console.ReadLine(1);
    EXPECT_EQ(rig.console.PollKey(), "");
    if (!line.empty()) rig.console.PutLine(line);
  }
  rig.console.CloseAll();
  EXPECT_EQ(rig.display.urgent_presents, 0);
  EXPECT_EQ(rig.keys.idles, 0);

  // A loop that only polls is waiting: the screen is shown at once, and
  // after a while the loop rests between polls.
  for (int i = 0; i < 200; ++i) EXPECT_EQ(rig.console.PollKey(), "");
  EXPECT_GT(rig.display.urgent_presents, 0);
  EXPECT_GT(rig.keys.idles, 0);
}

TEST(ConsolePollKey, ReadsTheTerminalAtMostOnceAMillisecond) {
  testing::Rig rig;
  rig.keys.step_ms = 0;  // the clock moves only when the test moves it
  EXPECT_EQ(rig.console.PollKey(), "");
  rig.keys.Type("a\x1b");
  // Polls within the same millisecond leave the terminal alone.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(rig.console.PollKey(), "");
  EXPECT_FALSE(rig.keys.empty());
  rig.keys.Advance(1);
  EXPECT_EQ(rig.console.PollKey(), "a");
  EXPECT_TRUE(rig.keys.empty());
  // The ESC read with it counts once it has stood alone long enough.
  rig.keys.Advance(KeyDecoder::kEscapeWaitMs - 1);
  EXPECT_EQ(rig.console.PollKey(), "");
  rig.keys.Advance(1);
  EXPECT_EQ(rig.console.PollKey(), "\x1b");
}

TEST(ConsolePollKey, ThePrinterGetsItsBytesWhenTheProgramWaits) {
  testing::Rig rig;
  rig.console.PutLine("busy");
  rig.console.PrinterLine("LINE");
  // Something was drawn since the last poll: the program is busy, and the
  // bytes stay in the printer's buffer.
  EXPECT_EQ(rig.console.PollKey(), "");
  EXPECT_EQ(rig.printer.bytes, "");
  // Nothing changed since: the program waits, and the printer is sent
  // what it has waited for.
  EXPECT_EQ(rig.console.PollKey(), "");
  EXPECT_EQ(rig.printer.bytes, "LINE\r\n");

  // A printer that refuses them raises where the program waits; the bytes
  // are not offered again.
  rig.printer.fail_after = rig.printer.bytes.size();
  rig.console.PrinterLine("LOST");
  rig.console.PutLine("busy");
  EXPECT_EQ(rig.console.PollKey(), "");
  try {
    rig.console.PollKey();
    ADD_FAILURE() << "nothing raised";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.condition(), Condition::kOutOfPaper);
  }
  EXPECT_EQ(rig.console.printer().pending(), 0u);
  EXPECT_EQ(rig.console.PollKey(), "");
}

TEST(ConsolePollKey, WithoutAKeyboardAWaitStillSendsThePrinterItsBytes) {
  // The batch commands have no keyboard: their polls read nothing, yet a
  // program that waits still sends the printer what its buffer holds.
  testing::Rig rig;
  NoDisplay display;
  NoKeys keys;
  Console console(Ports{display, keys, rig.clock, rig.printer, rig.files});
  console.PutLine("busy");
  console.PrinterLine("LINE");
  EXPECT_EQ(console.PollKey(), "");
  EXPECT_EQ(rig.printer.bytes, "");
  EXPECT_EQ(console.PollKey(), "");
  EXPECT_EQ(rig.printer.bytes, "LINE\r\n");
}

TEST(ConsoleScreen, AScreenNobodySeesEndsItsLinesAsOneShown) {
  // Line ends on a screen nobody sees are only counted until the screen is
  // used again; whoever looks finds it as a shown screen would be.
  testing::Rig rig;
  NoDisplay display;
  NoKeys keys;
  Console unseen(Ports{display, keys, rig.clock, rig.printer, rig.files});
  ASSERT_FALSE(unseen.ScreenShown());
  ASSERT_TRUE(rig.console.ScreenShown());
  Console* const consoles[] = {&rig.console, &unseen};
  const auto same = [&](const char* step) {
    SCOPED_TRACE(step);
    const Console& shown = rig.console;
    const Console& hidden = unseen;
    EXPECT_EQ(hidden.screen().row(), shown.screen().row());
    EXPECT_EQ(hidden.screen().col(), shown.screen().col());
    EXPECT_EQ(hidden.screen().version(), shown.screen().version());
    for (int row = 1; row <= ScreenModel::kRows; ++row) {
      EXPECT_EQ(RowBytes(hidden.screen(), row), RowBytes(shown.screen(), row)) << row;
      EXPECT_EQ(hidden.ReadAttribute(row, 1), shown.ReadAttribute(row, 1)) << row;
    }
  };
  for (Console* console : consoles) {
    console->SetColor(ColorPair{7, 1});
    console->ClearWindow();
    for (int line = 1; line <= 30; ++line) {
      console->PutText("line " + std::to_string(line));
      console->EndLine();
      if (line % 7 == 0) console->SetColor(ColorPair{line % 16, 1});
    }
  }
  same("thirty lines");
  for (Console* console : consoles) {
    for (int line = 0; line < 100; ++line) console->EndLine();
    console->SetCursor(25, 1);
    console->PutLine("status");
    console->WriteAttribute(3, 3, 0x4E);
  }
  same("a hundred line ends, then row 25");
}

TEST(ConsoleIdle, AWaitThatOnlyWatchesTheClockRepaintsAResizedTerminal) {
  struct Sink : OutputSink {
    void Write(std::string_view bytes) override { written += bytes; }
    std::string written;
  } sink;
  bool resized = false;
  TerminalDisplay display(sink, [] { return int64_t{0}; }, [&resized]() -> std::optional<bool> {
    if (!std::exchange(resized, false)) return std::nullopt;
    return true;
  });
  testing::ScriptedKeys keys;
  testing::MemoryClock clock;
  testing::MemoryPrinter printer;
  testing::MemoryFileSystem files;
  Console console(Ports{display, keys, clock, printer, files});
  console.Present();
  sink.written.clear();
  resized = true;
  console.Idle();
  EXPECT_EQ(sink.written.rfind("\x1b[0m\x1b[2J", 0), 0u) << "not painted again";
}

/// A display whose window is too small for the screen for as many checks
/// as the test says, then large enough.
struct SmallWindow : Display {
  void Present(ScreenModel&, bool urgent) override { urgent_presents += urgent ? 1 : 0; }
  bool CheckWindow() override {
    ++checks;
    if (small_checks == 0) return true;
    --small_checks;
    return false;
  }
  int small_checks = 0;
  int checks = 0;
  int urgent_presents = 0;
};

// While the window is too small the poll waits: keys other than ESC and
// Ctrl-C are dropped, those two are taken, and once it is large enough the
// screen is shown at once and the poll returns with no key.
TEST(ConsoleSmallWindow, ThePollWaitsTakingOnlyEscAndCtrlC) {
  SmallWindow display;
  testing::ScriptedKeys keys;
  testing::MemoryClock clock;
  testing::MemoryPrinter printer;
  testing::MemoryFileSystem files;
  Console console(Ports{display, keys, clock, printer, files});
  EXPECT_EQ(console.PollKey(), "");
  const int checks_before = display.checks;
  const int presents_before = display.urgent_presents;

  display.small_checks = 20;
  keys.Type("ab\x1b[B ");
  EXPECT_EQ(console.PollKey(), "");
  EXPECT_EQ(display.small_checks, 0);
  EXPECT_GE(display.checks - checks_before, 21);
  EXPECT_EQ(display.urgent_presents, presents_before + 1);
  EXPECT_EQ(console.PollKey(), "") << "a key typed while the window was too small was kept";

  display.small_checks = 1000000;
  keys.Type("a\x1b");
  EXPECT_EQ(console.PollKey(), "\x1b");
  keys.Type("q\x03");
  EXPECT_EQ(console.PollKey(), "\x03");
  // Still too small: the next poll waits again, until the window fits.
  display.small_checks = 5;
  keys.Type("x");
  EXPECT_EQ(console.PollKey(), "");
  EXPECT_EQ(display.small_checks, 0);
  keys.Type("y");
  EXPECT_EQ(console.PollKey(), "y");
}

class ReadTypedLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rig.console.SetColor(kDialogColor);
    rig.console.SetCursor(21, 12);
  }
  testing::Rig rig;
};

TEST_F(ReadTypedLineTest, EchoesAfterThePromptAndEndsOnTheNextRow) {
  rig.keys.Type("test\b\bxt.bas\x1b[B\r");
  EXPECT_EQ(rig.console.ReadTypedLine("Name > "), "text.bas");
  EXPECT_EQ(RowBytes(rig.console.screen(), 21), Padded(std::string(11, ' ') + "Name > text.bas"));
  EXPECT_EQ(rig.console.screen().At(21, 25).attr, 0x70);
  EXPECT_EQ(rig.console.screen().row(), 22);
  EXPECT_EQ(rig.console.screen().col(), 1);
  EXPECT_FALSE(rig.console.screen().cursor_shown()) << "the cursor shows only while typing";
}

TEST_F(ReadTypedLineTest, EnterAloneGivesTheEmptyText) {
  rig.keys.Type("\b\r");  // Backspace with nothing typed leaves the prompt alone
  EXPECT_EQ(rig.console.ReadTypedLine("> "), "");
  EXPECT_EQ(RowBytes(rig.console.screen(), 21), Padded(std::string(11, ' ') + ">"));
}

TEST_F(ReadTypedLineTest, TakesAtMost255Characters) {
  rig.console.SetCursor(1, 1);
  rig.keys.Type(std::string(300, 'x') + "\r");
  EXPECT_EQ(rig.console.ReadTypedLine(""), std::string(255, 'x'));
}

TEST_F(ReadTypedLineTest, BackspaceStepsBackOverAFoldedRow) {
  rig.console.SetCursor(5, 75);
  // "> ABCD" fills the row, "EFG" folds onto the next; four Backspaces
  // take back G, F, E and, on the row above, D.
  rig.keys.Type("ABCDEFG\b\b\b\bZ\r");
  EXPECT_EQ(rig.console.ReadTypedLine("> "), "ABCZ");
  EXPECT_EQ(RowBytes(rig.console.screen(), 5).substr(74), "> ABCZ");
  EXPECT_EQ(RowBytes(rig.console.screen(), 6), Padded(""));
}

TEST_F(ReadTypedLineTest, CtrlCWritesBreakAfterTheTypedText) {
  rig.keys.Type("AB\x03");
  EXPECT_THROW(rig.console.ReadTypedLine("> "), BreakRequest);
  EXPECT_EQ(RowBytes(rig.console.screen(), 21), Padded(std::string(11, ' ') + "> AB*Break*"));
}

}  // namespace
}  // namespace strata
