#include "shell/run_program.h"

#include <gtest/gtest.h>

#include <string>

#include "support/memory_devices.h"
#include "support/paced_keys.h"
#include "support/screen_picture.h"

namespace strata {
namespace {

using testing::AttributeRuns;
using testing::RowText;
using testing::Times;

const std::string kDown = "\x1b[B";
const std::string kEnter = "\r";
const std::string kDownFourTimes = kDown + kDown + kDown + kDown;

/// The menu screen is still shown, with "Exit The Program" chosen, the
/// cursor on row 25, column 1, and light grey on black set.
void ExpectEndedAtTheMenu(const ScreenModel& screen) {
  EXPECT_EQ(RowText(screen, 3, 30, 48), "Strata Version 1.37");
  EXPECT_EQ(RowText(screen, 25), Times(80, "▒"));
  EXPECT_EQ(AttributeRuns(screen, 17, 13, 65), "07*53");
  EXPECT_EQ(RowText(screen, 17, 31, 46), "Exit The Program");
  EXPECT_EQ(screen.row(), 25);
  EXPECT_EQ(screen.col(), 1);
  EXPECT_EQ(screen.color(), 0x07);
}

TEST(RunProgramTest, ExitFromTheMenu) {
  testing::Rig rig;
  rig.keys.Type(kDownFourTimes + kEnter);
  EXPECT_EQ(RunProgram(rig.program), 0);
  ExpectEndedAtTheMenu(rig.console.screen());
  EXPECT_EQ(rig.program.keywords.KeywordCount, 260);
  EXPECT_TRUE(rig.keys.empty());
  EXPECT_GT(rig.display.urgent_presents, 0);
}

TEST(RunProgramTest, AnEmptyFileNameEndsTheProgram) {
  testing::Rig rig;
  rig.keys.Type(kEnter + kEnter);
  EXPECT_EQ(RunProgram(rig.program), 0);
  const ScreenModel& screen = rig.console.screen();
  EXPECT_EQ(rig.program.modes.RunMode, 1);
  EXPECT_EQ(screen.row(), 25);
  EXPECT_EQ(screen.col(), 1);
  EXPECT_EQ(screen.color(), 0x07);
}

/// A small source file in the working directory; returns its name.
std::string WriteSource(testing::MemoryFileSystem& files, const std::string& name) {
  files.Store(name, "CLS\r\nFOR I = 1 TO 3\r\nPRINT I\r\nNEXT I\r\n");
  return name;
}

TEST(RunProgramTest, ARunComesBackToTheMenuAtItemOne) {
  testing::PacedRig rig;
  const std::string path = WriteSource(rig.files, "strata_run_back.bas");
  rig.keys.TypeLater(kEnter);         // show on the screen
  rig.keys.TypeLater(path + kEnter);  // the file prompt
  rig.keys.TypeLater(" ");            // PRESS ANY KEY TO CONTINUE!
  std::string item_one_after_run;
  rig.keys.TypeLater(kDownFourTimes + kEnter);  // the menu again: exit
  int arrivals = 0;
  rig.keys.on_arrival = [&] {
    if (++arrivals == 4) item_one_after_run = AttributeRuns(rig.console.screen(), 13, 13, 65);
  };
  EXPECT_EQ(RunProgram(rig.program), 0);
  EXPECT_TRUE(rig.keys.drained());
  // The menu was drawn again with item 1 highlighted.
  EXPECT_EQ(item_one_after_run, "07*53");
  ExpectEndedAtTheMenu(rig.console.screen());
}

TEST(RunProgramTest, AFailureOutsideTheTrapsEndsWithTheFatalReport) {
  testing::PacedRig rig;
  const std::string path = WriteSource(rig.files, "strata_run_fatal.bas");
  // A folder stands where the cleaned copy goes: the copy, complete, cannot
  // take its place at the end of the run.
  rig.files.MakeDirectory("strata_run_fatal.new");
  rig.keys.TypeLater(kDown + kDown + kDown + kEnter);  // clean without comment boxes
  rig.keys.TypeLater(path + kEnter);
  rig.keys.TypeLater("q");  // Hit any key to return to system
  EXPECT_EQ(RunProgram(rig.program), 255);
  EXPECT_TRUE(rig.keys.drained());

  const ScreenModel& screen = rig.console.screen();
  const std::string text = testing::ScreenText(screen);
  // The message row is cleared after the text, also over the status bar.
  const std::string message = "Path/File access error while ending the run";
  EXPECT_NE(text.find(message + std::string(80 - message.size(), ' ') + "\n"), std::string::npos)
      << text;
  EXPECT_NE(text.find("Hit any key to return to system"), std::string::npos) << text;
  EXPECT_EQ(rig.console.files().HostPath(1), "");
}

TEST(RunProgramTest, CtrlCAtTheFilePromptEndsWithStatusZero) {
  testing::PacedRig rig;
  rig.keys.TypeLater(kEnter);
  rig.keys.TypeLater("AB\x03");
  rig.keys.TypeLater("k");
  EXPECT_EQ(RunProgram(rig.program), 0);
  const std::string text = testing::ScreenText(rig.console.screen());
  EXPECT_NE(text.find("AB*Break*"), std::string::npos) << text;
  EXPECT_NE(text.find("Hit any key to return to system"), std::string::npos) << text;
  EXPECT_TRUE(rig.keys.drained());
}

}  // namespace
}  // namespace strata
