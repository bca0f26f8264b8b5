#include "traps/statement_trap.h"

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "console/condition.h"
#include "console/printer_channel.h"
#include "listing/lead_line_state.h"
#include "program.h"
#include "structure/layout_statement.h"
#include "support/case_names.h"
#include "support/layout_harness.h"
#include "support/screen_picture.h"

namespace strata::testing {
namespace {

using Lines = std::vector<std::string>;

// --- The mechanism -------------------------------------------------------

TEST(StatementTrapTest, FailingStepKeepsItsTargetAndTheNextStepFollows) {
  StatementTrap trap;
  std::string target = "old";
  std::vector<int> ran;
  trap.Step([&] {
    ran.push_back(1);
    std::string value = "new";
    Raise(Condition::kIllegalFunctionCall);
    target = value;
  });
  trap.Step([&] { ran.push_back(2); });
  trap.Step([&] { throw std::bad_alloc(); });  // out of string space
  trap.Step([&] { ran.push_back(3); });
  EXPECT_EQ(target, "old");
  EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
}

TEST(StatementTrapTest, WhatIsNotAFailureConditionPassesThrough) {
  StatementTrap trap;
  EXPECT_THROW(trap.Step([] { throw BreakRequest{}; }), BreakRequest);
}

// --- Failures while a statement is laid out ---------------------------------

struct FirstStatement {
  const char* statement;
  const char* line;
};

void PrintTo(const FirstStatement& c, std::ostream* os) { *os << "[" << c.statement << "]"; }

class LeadLineEmptyTest : public ::testing::TestWithParam<FirstStatement> {};

TEST_P(LeadLineEmptyTest, CloserOrBranchAsFirstStatementIsListedAtTheMargin) {
  const FirstStatement& c = GetParam();
  LayoutHarness run(LayoutMode::kPrint);
  run.Lay({c.statement, "PRINT 1", "DO", "BEEP", "LOOP"});
  const Lines expected = {c.line, "PRINT 1", "╔═══>DO", "║         BEEP", "╚═══>LOOP"};
  EXPECT_EQ(Joined(run.Lines()), Joined(expected));
  EXPECT_EQ(run.LeadLine(), "");
}

INSTANTIATE_TEST_SUITE_P(Statements, LeadLineEmptyTest,
                         ::testing::Values(FirstStatement{"END IF", "END IF"},
                                           FirstStatement{"END SELECT", "END SELECT"},
                                           FirstStatement{"WEND", "WEND"},
                                           FirstStatement{"LOOP UNTIL X", "LOOP UNTIL X"},
                                           FirstStatement{"NEXT I", "NEXT I"},
                                           FirstStatement{"ELSE", "ELSE"},
                                           FirstStatement{"ELSEIF X THEN", "ELSEIF X THEN"},
                                           FirstStatement{"CASE 1", "CASE 1"}),
                         [](const ::testing::TestParamInfo<FirstStatement>& info) {
                           return CaseName(info.index, info.param.statement);
                         });

TEST(StatementTrapLayoutTest, StrayEndIfAtTheOutermostLevelLeavesTheRestAlone) {
  LayoutHarness run(LayoutMode::kPrint);
  run.Lay({"DO", "LOOP", "END IF", "FOR I = 1 TO 2", "X = I", "NEXT I"});
  const Lines expected = {"╔═══>DO",         "╚═══>LOOP",  "END IF", "╔═══>FOR I = 1 TO 2",
                          "║         X = I", "╚═══>NEXT I"};
  EXPECT_EQ(Joined(run.Lines()), Joined(expected));
  EXPECT_EQ(run.listing().structure.OldLeadLine, "");
}

TEST(StatementTrapLayoutTest, CaseOnAnEmptyLeadLineStillGetsItsBox) {
  LayoutHarness run(LayoutMode::kCleanWithComments);
  run.LayOne("CASE 1");
  Lines expected = BoxPicture(5, 0, 73, "COMMENT FOR CASE STATEMENT", 23);
  expected.push_back("CASE 1");
  EXPECT_EQ(Joined(run.Lines()), Joined(expected));
  EXPECT_EQ(run.LeadLine(), "");
}

TEST(StatementTrapLayoutTest, PrinterFailingInsideALineLosesWhatWaitedForIt) {
  LayoutHarness run(LayoutMode::kPrint);
  run.LayOne("FOR I = 1 TO 3");
  run.rig.console.FlushPrinter();
  // The printer's buffer is all but full, and the printer takes seven more
  // bytes, then stops: the lead line of the next line fills the buffer, the
  // send fails, the rest of that emitted line is abandoned, and the layout
  // goes on with the marker change that follows it.
  const std::size_t sent = run.rig.printer.bytes.size();
  run.rig.console.SetPrinterWidth(255);
  run.rig.console.PrinterLine(std::string(PrinterChannel::kBufferSize - 5, '-'));
  run.rig.console.SetPrinterWidth(132);
  run.rig.printer.fail_after = sent + 7;
  run.LayOne("IF X THEN");
  EXPECT_EQ(run.LeadLine(), "║    ║    ");
  EXPECT_EQ(run.listing().structure.OldLeadLine, run.listing().structure.LeadLine);
  const std::string row = Cp437ToUtf8(RowBytes(run.rig.console.screen(), 5));
  EXPECT_TRUE(row.starts_with("║    ╔═══>IF X THEN")) << row;  // the screen got it

  // The printer is back: the next lines are printed in full, the first of
  // them right behind the bytes that came through.
  run.rig.printer.fail_after.reset();
  run.Lay({"PRINT I", "END IF"});
  const Lines expected = {"╔═══>FOR I = 1 TO 3", "-------║    ║         PRINT I",
                          "║    ╚═══>END IF"};
  EXPECT_EQ(Joined(run.Lines()), Joined(expected));
}

TEST(StatementTrapLayoutTest, FullDiskLosesLinesButNotTheLayout) {
  LayoutHarness run(LayoutMode::kCleanWithoutComments);
  run.LayOne("DO");
  run.rig.files.room = 10;  // "     WHILE X" does not fit any more
  run.Lay({"WHILE X", "BEEP", "WEND"});
  EXPECT_EQ(run.LeadLine(), Blanks(5));
  run.rig.files.room.reset();
  run.LayOne("LOOP");
  EXPECT_EQ(run.LeadLine(), "");
  const Lines lines = run.Lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), "     DO");
}

// --- Boxes at deep nesting -------------------------------------------------

// Lays the statement behind a blank lead line of `depth` characters in the
// clean copy with comment boxes.
Lines LaidAtDepth(int depth, const Lines& statements) {
  LayoutHarness run(LayoutMode::kCleanWithComments);
  run.listing().structure.LeadLine = Blanks(depth);
  run.listing().structure.OldLeadLine = Blanks(depth);
  run.Lay(statements);
  return run.Lines();
}

std::string Rule(int n) {
  std::string rule;
  for (int i = 0; i < n; ++i) rule += "═";
  return rule;
}

TEST(DeepBoxTest, AtFiftyTheIfTitleCoversTheSideOfTheFrame) {
  const Lines lines = LaidAtDepth(45, {"IF X THEN"});
  const Lines expected = {
      Blanks(50) + "'╔" + Rule(25) + "╗",
      Blanks(50) + "'COMMENT FOR IF STATEMENT  ║",
      Blanks(50) + "'╚" + Rule(25) + "╝",
      Blanks(50) + "IF X THEN",
  };
  EXPECT_EQ(Joined(lines), Joined(expected));
}

TEST(DeepBoxTest, AtFiftyFiveTheIfBoxIsUntitledAndTheStatementGoesOn) {
  const Lines lines = LaidAtDepth(50, {"IF X THEN Y = 1", "Z = 2"});
  const Lines expected = {
      Blanks(55) + "'╔" + Rule(20) + "╗",
      Blanks(55) + "'║" + Blanks(20) + "║",
      Blanks(55) + "'╚" + Rule(20) + "╝",
      Blanks(55) + "IF X THEN",
      Blanks(60) + "Y = 1",
      Blanks(55) + "END IF",
      Blanks(55) + "Z = 2",
  };
  EXPECT_EQ(Joined(lines), Joined(expected));
}

TEST(DeepBoxTest, TheShorterDoTitleLastsFiveColumnsLonger) {
  EXPECT_EQ(LaidAtDepth(50, {"DO"})[1], Blanks(55) + "'COMMENT FOR DO LOOP  ║");
  EXPECT_EQ(LaidAtDepth(55, {"DO"})[1], Blanks(60) + "'║" + Blanks(15) + "║");
}

TEST(DeepBoxTest, CaseBoxLosesItsTitleFromFifty) {
  EXPECT_EQ(LaidAtDepth(50, {"CASE 1"})[1], Blanks(55) + "'║" + Blanks(20) + "║");
  // At 45 the title would start on the apostrophe; it starts after it, so
  // that the line stays a comment.
  EXPECT_EQ(LaidAtDepth(45, {"CASE 1"})[1], Blanks(50) + "'COMMENT FOR CASE STATEMENT║");
}

TEST(DeepBoxTest, LabelBoxTitleNeverCoversTheApostrophe) {
  EXPECT_EQ(LaidAtDepth(50, {"Here:"})[1], Blanks(50) + "     'COMMENT FOR LABEL    ║");
  EXPECT_EQ(LaidAtDepth(55, {"Here:"})[1], Blanks(55) + "     '║" + Blanks(15) + "║");
}

TEST(DeepBoxTest, AtEightyNoBoxLineCanBeBuilt) {
  // The three empty box lines reach the copy as empty lines: no line of
  // the copy ends in blanks.
  const Lines block = LaidAtDepth(75, {"IF X THEN"});
  EXPECT_EQ(Joined(block), Joined({"", "", "", Blanks(80) + "IF X THEN"}));
  const Lines cases = LaidAtDepth(75, {"CASE 1"});
  EXPECT_EQ(Joined(cases), Joined({"", "", "", Blanks(75) + "CASE 1"}));
}

TEST(DeepBoxTest, ProcBoxWithAHeadingTooLongForItsFrameIsUntitled) {
  LayoutHarness run(LayoutMode::kPrint);
  const std::string heading = "SUB " + std::string(73, 'A');  // 77 characters
  run.LayOne(heading);
  const Lines lines = run.Lines();
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[2], heading);
  EXPECT_EQ(lines[4], "'║" + Blanks(75) + "║");
  ASSERT_EQ(run.listing().names.Entries().size(), 1u);
  EXPECT_EQ(run.listing().names.Entries()[0].IndexName, std::string(73, 'A'));
}

TEST(DeepBoxTest, ProcBoxHeadingTwoShortOfItsFrameCoversTheApostrophe) {
  // (78 - 76) / 2 puts the heading at the first character of the line. The
  // box is only listed, never written to the cleaned copy, so the heading
  // may cover the apostrophe like any other part of the frame.
  LayoutHarness run(LayoutMode::kPrint);
  const std::string heading = "SUB " + std::string(72, 'A');
  run.LayOne(heading);
  const Lines lines = run.Lines();
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[4], heading + " ║");
}

}  // namespace
}  // namespace strata::testing
