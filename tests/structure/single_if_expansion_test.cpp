#include "structure/single_if_expansion.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "program.h"
#include "support/layout_harness.h"

namespace strata::testing {
namespace {

using Lines = std::vector<std::string>;

TEST(SingleIfExpansionTest, WorkedExampleAtTheOutermostLevel) {
  LayoutHarness run(LayoutMode::kPrint);
  run.LayOne("IF X > 0 THEN Y = 1: Z = 2 ELSE Y = -1");
  const Lines expected = {
      "╔═══>IF X > 0 THEN", "║         Y = 1",  "║         Z = 2 ",
      "╠═══>ELSE ",         "║         Y = -1", "╚═══>END IF",
  };
  EXPECT_EQ(Joined(run.Lines()), Joined(expected));
  EXPECT_EQ(run.LeadLine(), "");
  EXPECT_EQ(run.listing().structure.OldLeadLine, "");
}

TEST(SingleIfExpansionTest, WorkedExampleInTheCleanCopies) {
  // No line of the copy ends in blanks.
  const Lines block = {
      "     IF X > 0 THEN", "          Y = 1",  "          Z = 2",
      "     ELSE",          "          Y = -1", "     END IF",
  };
  LayoutHarness plain(LayoutMode::kCleanWithoutComments);
  plain.LayOne("IF X > 0 THEN Y = 1: Z = 2 ELSE Y = -1");
  EXPECT_EQ(Joined(plain.Lines()), Joined(block));

  // With comments, the IF box comes first and none of the other lines get one.
  LayoutHarness boxed(LayoutMode::kCleanWithComments);
  boxed.LayOne("IF X > 0 THEN Y = 1: Z = 2 ELSE Y = -1");
  Lines expected = BoxPicture(5, 0, 73, "COMMENT FOR IF STATEMENT", 24);
  expected.insert(expected.end(), block.begin(), block.end());
  EXPECT_EQ(Joined(boxed.Lines()), Joined(expected));
}

// The same statement with a longer and longer condition: its words, its
// colon and its string stand at every offset of the text in turn.
TEST(SingleIfExpansionTest, ReadsTheSameWhereverItsWordsStand) {
  for (int width = 0; width <= 40; ++width) {
    std::string condition = "A";
    condition.append(static_cast<std::size_t>(width), 'B');
    std::string statement = "IF ";
    statement.append(condition).append(" THEN X = \"e:t\": Y = 2 ELSE Z = 3");
    std::string head = "     IF ";
    head.append(condition).append(" THEN");
    LayoutHarness run(LayoutMode::kCleanWithoutComments);
    run.LayOne(statement);
    const Lines expected = {
        head,        "          X = \"e:t\"", "          Y = 2",
        "     ELSE", "          Z = 3",        "     END IF",
    };
    EXPECT_EQ(Joined(run.Lines()), Joined(expected)) << "condition of " << condition.size();
  }
}

TEST(SingleIfExpansionTest, WorkedExampleInsideABlockWithAColonInAString) {
  LayoutHarness run(LayoutMode::kPrint);
  run.Lay({"FOR I = 1 TO 3", "IF I = 2 THEN PRINT \"a:b\": GOTO Start ELSE PRINT I", "NEXT I"});
  const Lines expected = {
      "╔═══>FOR I = 1 TO 3",
      "║    ╔═══>IF I = 2 THEN",
      "║    ║         PRINT \"a:b\"",
      "║    ║         GOTO Start ",
      "║    ╠═══>ELSE ",
      "║    ║         PRINT I",
      "║    ╚═══>END IF",
      "╚═══>NEXT I",
  };
  EXPECT_EQ(Joined(run.Lines()), Joined(expected));
}

struct IfCase {
  const char* name;
  std::string statement;
  Lines lines;
};

void PrintTo(const IfCase& c, std::ostream* os) { *os << c.name; }

class SingleIfCaseTest : public ::testing::TestWithParam<IfCase> {};

// Listed without keyword emphasis, so every line is the lead line and the
// text exactly as it was emitted.
TEST_P(SingleIfCaseTest, IsCutIntoTheseLines) {
  const IfCase& c = GetParam();
  LayoutHarness run(LayoutMode::kPrint, false);
  run.LayOne(c.statement);
  EXPECT_EQ(Joined(run.Lines()), Joined(c.lines)) << "statement: " << c.statement;
  EXPECT_EQ(run.LeadLine(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SingleIfCaseTest,
    ::testing::Values(
        // ELSE counts only as a word of its own: a name that holds the
        // letters (MODELSET, ELSEWHERE) is not cut into pieces.
        IfCase{"ElseInsideANameDoesNotCut",
               "IF X THEN MODELSET = 1",
               {"╔═══>IF X THEN", "║         MODELSET = 1", "╚═══>END IF"}},
        IfCase{"NameBeginningWithElseDoesNotBranch",
               "IF X THEN ELSEWHERE = 1: Y = 2",
               {"╔═══>IF X THEN", "║         ELSEWHERE = 1", "║         Y = 2", "╚═══>END IF"}},
        // An IF behind THEN or ELSE is a block of its own, and an ELSE goes
        // with the nearest THEN that has none yet.
        IfCase{"ElseIfIsABlockOfItsOwn",
               "IF X THEN Y = 1 ELSE IF Z THEN Y = 2 ELSE Y = 3",
               {"╔═══>IF X THEN", "║         Y = 1 ", "╠═══>ELSE ", "║    ╔═══>IF Z THEN",
                "║    ║         Y = 2 ", "║    ╠═══>ELSE ", "║    ║         Y = 3",
                "║    ╚═══>END IF", "╚═══>END IF"}},
        IfCase{"TrailingColon",
               "IF X THEN A = 1:",
               {"╔═══>IF X THEN", "║         A = 1", "║         ", "╚═══>END IF"}},
        IfCase{"ElseRightAfterThen",
               "IF X THEN ELSE B = 2",
               {"╔═══>IF X THEN", "╠═══>ELSE ", "║         B = 2", "╚═══>END IF"}},
        // A line number behind THEN is a jump to that line.
        IfCase{"LineNumber", "IF X THEN 100", {"╔═══>IF X THEN", "║         GOTO 100", "╚═══>END IF"}},
        // A remark runs to the end of the statement: its colons and its
        // words never become statements or branches.
        IfCase{"CommentKeepsItsColon",
               "IF X THEN Y = 1 ' a: b",
               {"╔═══>IF X THEN", "║         Y = 1 ' a: b", "╚═══>END IF"}},
        IfCase{"CommentKeepsItsElse",
               "IF X THEN Y = 1 ' or else",
               {"╔═══>IF X THEN", "║         Y = 1 ' or else", "╚═══>END IF"}},
        IfCase{"RemKeepsTheRest",
               "IF X THEN Y = 1: REM a: b ELSE c",
               {"╔═══>IF X THEN", "║         Y = 1", "║         REM a: b ELSE c", "╚═══>END IF"}},
        IfCase{"ApostropheInAStringIsNoComment",
               "IF X THEN PRINT \"it's\": BEEP",
               {"╔═══>IF X THEN", "║         PRINT \"it's\"", "║         BEEP", "╚═══>END IF"}},
        IfCase{"RemarkBehindAStringWithAnApostrophe",
               "IF X THEN PRINT \"it's\": Y = 1 ' a: b",
               {"╔═══>IF X THEN", "║         PRINT \"it's\"", "║         Y = 1 ' a: b",
                "╚═══>END IF"}},
        IfCase{"StringLeftOpenHoldsTheRest",
               "IF X THEN PRINT \"a'b: c ELSE d",
               {"╔═══>IF X THEN", "║         PRINT \"a'b: c ELSE d", "╚═══>END IF"}},
        IfCase{
            "LettersKeptButEndIfInCapitals",
            "if x then y = 1 else y = 2",
            {"╔═══>if x then", "║         y = 1 ", "╠═══>else ", "║         y = 2", "╚═══>END IF"}},
        IfCase{"ColonAndElseInTheFirstStringDoNotCut",
               "IF X THEN PRINT \"ELSE:\"; Y ELSE STOP",
               {"╔═══>IF X THEN", "║         PRINT \"ELSE:\"; Y ", "╠═══>ELSE ", "║         STOP",
                "╚═══>END IF"}},
        // Every string protects its colons, not only the first.
        IfCase{
            "ColonInTheSecondStringDoesNotCut",
            "IF X THEN PRINT \"A\"; \"B:C\": BEEP",
            {"╔═══>IF X THEN", "║         PRINT \"A\"; \"B:C\"", "║         BEEP", "╚═══>END IF"}},
        // THEN inside a string is no THEN.
        IfCase{"ThenInsideAStringIsNoThen",
               "IF A$ = \"THEN\" THEN B = 1",
               {"╔═══>IF A$ = \"THEN\" THEN", "║         B = 1", "╚═══>END IF"}},
        // A colon right behind THEN is no single-line IF QuickBASIC reads,
        // nor is an IF without a condition: they stay whole.
        IfCase{"ColonRightAfterThen", "IF X THEN:", {"IF X THEN:"}},
        IfCase{"ColonAndNumberRightAfterThen", "IF X THEN:20", {"IF X THEN:20"}},
        IfCase{"NoCondition", "IF THEN DATA else", {"IF THEN DATA else"}},
        IfCase{"NoConditionBehindThen", "IF A THEN IF  THEN B", {"IF A THEN IF  THEN B"}},
        // ELSEIF and END IF belong to block IFs: in a branch they keep the
        // statement whole.
        IfCase{"ElseIfInABranch", "IF>THEN ELSEIF ELSE", {"IF>THEN ELSEIF ELSE"}},
        IfCase{"EndIfInABranch", "IF A THEN B: END IF", {"IF A THEN B: END IF"}},
        // A branch whose blocks do not open and close within it would close
        // the IF's own block, or leave it open: the statement stays whole.
        IfCase{"CloserOfAnEarlierBlockInABranch", "IF A THEN NEXT: B", {"IF A THEN NEXT: B"}},
        IfCase{"CloserBehindElse", "IF A THEN C ELSE LOOP: B", {"IF A THEN C ELSE LOOP: B"}},
        IfCase{"OpenerLeftOpenInABranch", "IF A THEN FOR I = 1 TO 3: B", {"IF A THEN FOR I = 1 TO 3: B"}},
        IfCase{"CaseOutsideASelectOfItsOwn", "IF A THEN CASE 1: B", {"IF A THEN CASE 1: B"}},
        IfCase{"OpenerLeftOpenAheadOfANestedIf", "IF A THEN DO: IF B THEN LOOP", {"IF A THEN DO: IF B THEN LOOP"}},
        IfCase{"BlocksClosedWithinTheBranch",
               "IF A THEN FOR I = 1 TO 3: FOR J = 1 TO 2: B: NEXT J, I ELSE WHILE X: WEND",
               {"╔═══>IF A THEN", "║    ╔═══>FOR I = 1 TO 3", "║    ║    ╔═══>FOR J = 1 TO 2",
                "║    ║    ║         B", "║    ║    ╚═══>NEXT J", "║    ╚═══>NEXT  I", "╠═══>ELSE ",
                "║    ╔═══>WHILE X", "║    ╚═══>WEND", "╚═══>END IF"}},
        // The items of a DATA statement run to its colon: ELSE and a number
        // there are data.
        IfCase{"ElseAmongData",
               "IF X THEN DATA else, 2: B ELSE C",
               {"╔═══>IF X THEN", "║         DATA else, 2", "║         B ", "╠═══>ELSE ",
                "║         C", "╚═══>END IF"}},
        IfCase{"DataBehindElse",
               "IF X THEN B ELSE DATA 1, else",
               {"╔═══>IF X THEN", "║         B ", "╠═══>ELSE ", "║         DATA 1, else",
                "╚═══>END IF"}},
        // An apostrophe among the items is data too, no remark: the
        // statement stays whole.
        IfCase{"ApostropheAmongData", "IF X THEN DATA a'b: c", {"IF X THEN DATA a'b: c"}},
        // A line number behind ELSE is a jump as well, in any letter case.
        IfCase{"LineNumbersBehindThenAndElse",
               "if a then 10 else 20",
               {"╔═══>if a then", "║         GOTO 10", "╠═══>else ", "║         GOTO 20", "╚═══>END IF"}},
        // Everything behind a THEN belongs to it, also a further IF.
        IfCase{"NestedIfTakesTheRestOfTheLine",
               "IF A THEN IF B THEN C: D",
               {"╔═══>IF A THEN", "║    ╔═══>IF B THEN", "║    ║         C", "║    ║         D",
                "║    ╚═══>END IF", "╚═══>END IF"}},
        IfCase{"ElseGoesWithTheNearestThen",
               "IF A THEN IF B THEN C ELSE D",
               {"╔═══>IF A THEN", "║    ╔═══>IF B THEN", "║    ║         C ", "║    ╠═══>ELSE ",
                "║    ║         D", "║    ╚═══>END IF", "╚═══>END IF"}},
        IfCase{"SecondElseGoesWithTheOuterThen",
               "IF A THEN IF B THEN C ELSE D ELSE E",
               {"╔═══>IF A THEN", "║    ╔═══>IF B THEN", "║    ║         C ", "║    ╠═══>ELSE ",
                "║    ║         D ", "║    ╚═══>END IF", "╠═══>ELSE ", "║         E", "╚═══>END IF"}},
        IfCase{"IfBehindElseWithColons",
               "IF A THEN B ELSE IF C THEN D: E",
               {"╔═══>IF A THEN", "║         B ", "╠═══>ELSE ", "║    ╔═══>IF C THEN",
                "║    ║         D", "║    ║         E", "║    ╚═══>END IF", "╚═══>END IF"}},
        // A line number in front stays in front of the IF.
        IfCase{"LineNumberInFront",
               "10 IF A THEN B: C",
               {"╔═══>10 IF A THEN", "║         B", "║         C", "╚═══>END IF"}},
        // THEN and ELSE are words of their own.
        IfCase{"ThenInsideANameIsNoThen",
               "IF ATHENS = 1 THEN B = 2",
               {"╔═══>IF ATHENS = 1 THEN", "║         B = 2", "╚═══>END IF"}},
        IfCase{"TabAfterThen", "IF A THEN\tB", {"╔═══>IF A THEN", "║         B", "╚═══>END IF"}},
        // Every statement line stands at the same column, whatever blanks
        // or tabs stood ahead of the statement.
        IfCase{"BlanksAndTabsAheadOfAStatement",
               "IF A THEN  B:\t C ELSE  D",
               {"╔═══>IF A THEN", "║         B", "║         C ", "╠═══>ELSE ", "║         D",
                "╚═══>END IF"}},
        // A block inside a branch is laid out as a block.
        IfCase{"ForLoopInsideTheBranch",
               "IF A THEN FOR I = 1 TO 3: PRINT I: NEXT I",
               {"╔═══>IF A THEN", "║    ╔═══>FOR I = 1 TO 3", "║    ║         PRINT I",
                "║    ╚═══>NEXT I", "╚═══>END IF"}},
        IfCase{"DoLoopInsideTheBranch",
               "IF A THEN DO: X = X + 1: LOOP UNTIL X > 3 ELSE BEEP",
               {"╔═══>IF A THEN", "║    ╔═══>DO", "║    ║         X = X + 1",
                "║    ╚═══>LOOP UNTIL X > 3", "╠═══>ELSE ", "║         BEEP", "╚═══>END IF"}},
        // What cannot be read as a single-line IF stays whole.
        IfCase{"ElseTooMany", "IF A THEN B ELSE C ELSE D", {"IF A THEN B ELSE C ELSE D"}},
        IfCase{"InnerIfWithoutThen", "IF A THEN IF B GOTO 10 ELSE 20", {"IF A THEN IF B GOTO 10 ELSE 20"}},
        IfCase{"RemarkAloneBehindThen", "IF A THEN REM x: y", {"IF A THEN REM x: y"}},
        // Without THEN there is nothing to cut at: the statement stays whole.
        IfCase{"GotoWithoutThen", "IF X GOTO 10", {"IF X GOTO 10"}},
        IfCase{"GotoWithoutThenWithElse", "IF X GOTO 10 ELSE 20", {"IF X GOTO 10 ELSE 20"}},
        // A GOTO ahead of any THEN ends the head (IF cond GOTO n): the
        // THEN behind it is no head's end.
        IfCase{"GotoBeforeThen", "IF GOTO X = 1 THEN B: C", {"IF GOTO X = 1 THEN B: C"}},
        IfCase{"GotoInTheHeadBeforeThen", "IF A GOTO 10 THEN B", {"IF A GOTO 10 THEN B"}},
        // A statement that begins with a digit and is no jump would be a
        // line number at the start of its own line.
        IfCase{"DigitAfterAColon", "IF A THEN B: 25 PRINT", {"IF A THEN B: 25 PRINT"}},
        IfCase{"DigitBehindThen", "IF A THEN 25 PRINT", {"IF A THEN 25 PRINT"}},
        IfCase{"DigitBehindElse", "IF A THEN B ELSE 2X", {"IF A THEN B ELSE 2X"}},
        // A number ends where a letter follows it: 2.ELSE is 2. and ELSE.
        IfCase{"ElseGluedToANumber", "IF A THEN B = 2.else C", {"IF A THEN B = 2.else C"}},
        IfCase{"ThenGluedToANumber", "IF A = 1THEN B THEN C", {"IF A = 1THEN B THEN C"}},
        IfCase{"ElseInANameWithDigits", "IF A THEN B = X2ELSE",
               {"╔═══>IF A THEN", "║         B = X2ELSE", "╚═══>END IF"}},
        // THEN, ELSE and GOTO are told in any mix of letter cases, also as
        // the last word of the line; letters cut short by its end are none.
        IfCase{"WordsInMixedCase",
               "iF a tHeN b eLsE c",
               {"╔═══>iF a tHeN", "║         b ", "╠═══>eLsE ", "║         c", "╚═══>END IF"}},
        IfCase{"ElseEndsTheLine",
               "IF AB THEN B ELSE",
               {"╔═══>IF AB THEN", "║         B ", "╠═══>ELSE", "║         ", "╚═══>END IF"}},
        IfCase{"WordCutShortByTheEnd",
               "IF A THEN B = THE",
               {"╔═══>IF A THEN", "║         B = THE", "╚═══>END IF"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SingleIfExpansionTest, WithoutThenInsideABlockIsAPlainStatement) {
  LayoutHarness run(LayoutMode::kPrint);
  run.Lay({"DO", "IF X GOTO 10", "LOOP"});
  EXPECT_EQ(Joined(run.Lines()), Joined({"╔═══>DO", "║         IF X GOTO 10", "╚═══>LOOP"}));
}

// The buffers the expansion reuses carry nothing from one statement to the
// next: not the lines of one that could not be read, nor those of a longer one.
TEST(SingleIfExpansionTest, EachStatementIsReadAfresh) {
  LayoutHarness run(LayoutMode::kPrint, false);
  run.Lay({"IF A THEN B: C: D ELSE E ELSE F", "IF X THEN 10: Y = \"a:b\" ' c: d", "IF Y THEN Z"});
  EXPECT_EQ(Joined(run.Lines()),
            Joined({"IF A THEN B: C: D ELSE E ELSE F", "╔═══>IF X THEN", "║         GOTO 10",
                    "║         Y = \"a:b\" ' c: d", "╚═══>END IF", "╔═══>IF Y THEN", "║         Z",
                    "╚═══>END IF"}));
}

TEST(SingleIfExpansionTest, PageBreakInsideTheExpansionContinuesTheRail) {
  LayoutHarness run(LayoutMode::kPrint, false);
  // 56 lines bring the page to the IF line as its last body line.
  run.Lay(Lines(56, "X = 1"));
  run.LayOne("IF X THEN A = 1: B = 2");
  const Lines lines = run.Lines();
  ASSERT_EQ(lines.size(), 56u + 1 + 6 + 3 + 3);
  EXPECT_EQ(lines[56], "╔═══>IF X THEN");
  for (int fill = 57; fill < 63; ++fill) EXPECT_EQ(lines[fill], "║    ") << "line " << fill;
  EXPECT_TRUE(lines[63].starts_with("║    ╔")) << lines[63];
  EXPECT_EQ(lines[66], "║         A = 1");
}

}  // namespace
}  // namespace strata::testing
