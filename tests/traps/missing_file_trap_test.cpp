#include "traps/missing_file_trap.h"

#include <gtest/gtest.h>

#include <string>

#include "ui/widgets.h"
#include "support/memory_devices.h"
#include "support/screen_picture.h"

namespace strata {
namespace {

using testing::AttributeRuns;
using testing::Rig;
using testing::RowText;
using testing::Times;

/// The file prompt as it stands when the check of a name fails.
void DrawPrompt(Rig& rig) {
  rig.console.SetColor(kListingColor);
  rig.console.ClearWindow();
  DrawBox(rig.console, 10, 19, 70, 23, kDialogColor, 1);
  rig.console.SetCursor(21, 12);
  rig.console.PutText("Enter Source Filename > NOSUCH.BAS");
}

TEST(NoFileMessageTest, TheMessageInThePromptBox) {
  Rig rig;
  DrawPrompt(rig);
  NoFileMessage(rig.console);
  const ScreenModel& screen = rig.console.screen();

  EXPECT_EQ(RowText(screen, 19, 10, 70), "╔" + Times(59, "═") + "╗");
  EXPECT_EQ(RowText(screen, 20, 10, 70), "║" + std::string(59, ' ') + "║");
  // 24 characters start in column 28; the old prompt is gone.
  EXPECT_EQ(RowText(screen, 21, 10, 70),
            "║" + std::string(17, ' ') + "NO FILE WITH THAT NAME!!" + std::string(18, ' ') + "║");
  EXPECT_EQ(RowText(screen, 23, 10, 70), "╚" + Times(59, "═") + "╝");
  EXPECT_EQ(AttributeRuns(screen, 21), "1B*9 70*61 03*2 1B*8");
  EXPECT_EQ(AttributeRuns(screen, 24), "1B*10 03*62 1B*8");
  // The box's colours stay set for the prompt drawn next.
  EXPECT_EQ(screen.color(), 0x70);
}

TEST(NoFileMessageTest, StaysUpToTwoSecondsAndLeavesKeysWaiting) {
  Rig rig;
  rig.clock.time.second = 0;
  rig.keys.Type("A");
  NoFileMessage(rig.console);
  EXPECT_EQ(rig.clock.time.second, 2);
  EXPECT_EQ(rig.console.PollKey(), "A");
}

TEST(NoFileMessageTest, ClosesFileOneWhetherOpenOrNot) {
  Rig rig;
  const std::string path = "strata_no_file_test.bas";
  rig.console.OpenWrite(1, path);
  rig.console.WriteLine(1, "PRINT 1");
  NoFileMessage(rig.console);
  EXPECT_EQ(rig.console.files().HostPath(1), "");
  EXPECT_EQ(rig.files.ReadAll(path), "PRINT 1\r\n");
  // A failed open leaves nothing open; closing again is harmless.
  NoFileMessage(rig.console);
  EXPECT_EQ(rig.console.files().HostPath(1), "");
}

}  // namespace
}  // namespace strata
