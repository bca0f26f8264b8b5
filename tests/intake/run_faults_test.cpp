// Runs that meet what a careful user or a hostile source brings: lines the
// cleaned copy cannot hold, runaway nesting, sources that are not text.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "console/condition.h"
#include "intake/list_source.h"
#include "run_fixture.h"

namespace strata::testing {
namespace {

class RunFaults : public SourceRunTest {};

/// depth FORs, each on a line of its own, and as many NEXTs.
std::string NestedFors(int depth, const std::string& inside = "PRINT 1") {
  std::string source;
  for (int i = 0; i < depth; ++i) source += "FOR I = 1 TO 2\r\n";
  source += inside + "\r\n";
  for (int i = 0; i < depth; ++i) source += "NEXT\r\n";
  return source;
}

TEST_F(RunFaults, ALineTheCopyCannotHoldMeansTheCopyIsNotSaved) {
  // Inside ten blocks the indent and a line of 32,760 bytes pass the longest
  // line a file line may hold: that statement cannot go into the copy.
  WriteFile("DEEP.NEW", "OLD\r\n");
  WriteFile("DEEP.BAS", NestedFors(10, std::string(32760, 'A')));
  for (int mode : {3, 4}) {
    EXPECT_EQ(Run(mode, "DEEP"), RunEnd::kMenu) << mode;
    EXPECT_EQ(ReadFile("DEEP.NEW"), "OLD\r\n") << mode;
    EXPECT_EQ(Names(), (std::vector<std::string>{"DEEP.BAS", "DEEP.NEW"})) << mode;
    EXPECT_NE(RowText(screen(), 23).find("YOUR CLEANED FILE COULD NOT BE SAVED: Illegal function call"),
              std::string::npos)
        << mode << ": " << RowText(screen(), 23);
  }
  // The next run starts with a clean slate: a source that fits is saved.
  WriteFile("DEEP.BAS", NestedFors(10));
  EXPECT_EQ(Run(4, "DEEP"), RunEnd::kMenu);
  EXPECT_EQ(CrLfLinesOf(ReadFile("DEEP.NEW")).size(), 21u);
}

TEST_F(RunFaults, MoreThan255OpenBlocksStopTheRunAtThatLine) {
  WriteFile("RUNAWAY.NEW", "OLD\r\n");
  WriteFile("RUNAWAY.BAS", NestedFors(300));
  for (int mode : {1, 2, 3, 4}) {
    UseMode(mode);
    TypeName("RUNAWAY", 400);
    try {
      ListSource(program);
      ADD_FAILURE() << mode << ": the run went on";
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.condition(), Condition::kTooManyOpenBlocks) << mode;
      EXPECT_STREQ(failure.what(), "More than 255 blocks open at once");
    }
    EXPECT_EQ(program.where.source_line, 256) << mode;
    // The fatal report closes every file; the earlier copy stays.
    program.console.CloseAll();
    while (!rig.console.PollKey().empty()) {
    }
    EXPECT_EQ(ReadFile("RUNAWAY.NEW"), "OLD\r\n");
    EXPECT_EQ(Names(), (std::vector<std::string>{"RUNAWAY.BAS", "RUNAWAY.NEW"}));
  }
}

TEST_F(RunFaults, TwoHundredFiftyFiveOpenBlocksAreListedAsEver) {
  WriteFile("DEEP.BAS", NestedFors(255));
  EXPECT_EQ(Run(4, "DEEP", 600), RunEnd::kMenu);
  const std::vector<std::string> lines = CrLfLinesOf(ReadFile("DEEP.NEW"));
  ASSERT_EQ(lines.size(), 511u);
  // Every block statement stands behind its own unit, as far as a line
  // QuickBASIC's editor loads (255 characters) takes it.
  EXPECT_EQ(lines[40], std::string(41 * 5, ' ') + "FOR I = 1 TO 2");
  EXPECT_EQ(lines[254], std::string(255 - 14, ' ') + "FOR I = 1 TO 2");
  EXPECT_EQ(lines[255], std::string(255 - 7, ' ') + "PRINT 1");
  EXPECT_EQ(lines[510], "     NEXT");
}

TEST_F(RunFaults, ASourceThatIsNotTextIsRefusedAtThePrompt) {
  // A Fast Load file and one with NUL bytes at its start: each gets the
  // message in the prompt box and the prompt again; nothing is printed or
  // written.
  WriteFile("FAST.BAS", std::string("\xFC\x00\x01\x1b" "E\x0c", 6));
  WriteFile("NULS.BAS", std::string("\0\0\0PRINT 1\r\n", 12));
  std::vector<std::string> shown;
  rig.display.on_urgent_present = [&](const ScreenModel& s) {
    shown.push_back(RowText(s, 21, 24, 55));
  };
  for (int mode : {2, 4}) {
    shown.clear();
    UseMode(mode);
    rig.keys.Type("FAST\rNULS\r\r");
    EXPECT_EQ(ListSource(program), RunEnd::kExit) << mode;
    // Shown in the prompt box, centred on row 21, for each of the two.
    const std::string row = "THAT FILE IS NOT SAVED AS TEXT!!";
    EXPECT_EQ(std::count_if(shown.begin(), shown.end(),
                            [&](const std::string& r) { return r == row; }),
              2)
        << mode;
    EXPECT_EQ(rig.printer.bytes, "") << mode;
    EXPECT_EQ(Names(), (std::vector<std::string>{"FAST.BAS", "NULS.BAS"})) << mode;
  }
}

TEST_F(RunFaults, TheNameIsFoundAsTypedWithoutTheBlanksAroundIt) {
  WriteFile("TEST.BAS", "PRINT \"UPPER\"\r\n");
  WriteFile("test.bas", "PRINT \"LOWER\"\r\n");
  WriteFile("Test.Bas", "PRINT \"MIXED\"\r\n");
  struct NameCase {
    std::string typed;
    std::string copy;
    std::string text;
  };
  const std::vector<NameCase> cases = {
      {"test", "test.new", "LOWER"},      {"  test.bas  ", "test.new", "LOWER"},
      {"TEST", "TEST.NEW", "UPPER"},      {"Test.Bas", "Test.New", "MIXED"},
  };
  for (const NameCase& c : cases) {
    EXPECT_EQ(Run(4, c.typed), RunEnd::kMenu) << c.typed;
    EXPECT_EQ(ReadFile(c.copy), "PRINT \"" + c.text + "\"\r\n") << c.typed;
    // The next run makes its copy afresh rather than replace this one.
    rig.files.Remove(c.copy);
  }
}

TEST_F(RunFaults, EscAtThePromptReturnsToTheMenu) {
  WriteFile("DEMO.BAS", "PRINT 1\r\n");
  UseMode(4);
  rig.keys.Type("DEM\x1b");
  EXPECT_EQ(ListSource(program), RunEnd::kMenu);
  EXPECT_EQ(Names(), (std::vector<std::string>{"DEMO.BAS"}));
  // Also on a second prompt, after a name that was not found.
  rig.keys.Type("NOPE\r\x1b");
  EXPECT_EQ(ListSource(program), RunEnd::kMenu);
  EXPECT_EQ(Names(), (std::vector<std::string>{"DEMO.BAS"}));
}

TEST_F(RunFaults, TypingAndBackspaceNeverTouchThePromptBoxFrame) {
  UseMode(1);
  // Far more than the field holds: it shows the end of what was typed,
  // inside the box.
  rig.keys.Type(std::string(190, 'x') + "0123456789");
  bool seen = false;
  rig.display.on_urgent_present = [&](const ScreenModel& s) {
    if (seen || RowText(s, 21, 39, 39) != "x") return;
    seen = true;
    EXPECT_EQ(RowText(s, 21, 39, 70), std::string(20, 'x') + "0123456789 " + "\u2551");
    EXPECT_EQ(RowText(s, 22, 10, 70), "\u2551" + std::string(59, ' ') + "\u2551");
    // Then more Backspaces than were typed, and Enter on the empty name.
    rig.keys.Type(std::string(220, '\b') + "\r");
  };
  EXPECT_EQ(ListSource(program), RunEnd::kExit);
  EXPECT_TRUE(seen);
  const ScreenModel& s = screen();
  EXPECT_EQ(RowText(s, 21, 10, 70),
            "\u2551    Enter Source Filename > " + std::string(31, ' ') + "\u2551");
  EXPECT_EQ(RowText(s, 22, 10, 70), "\u2551" + std::string(59, ' ') + "\u2551");
  EXPECT_EQ(RowText(s, 20, 10, 10), "\u2551");
}

}  // namespace
}  // namespace strata::testing
