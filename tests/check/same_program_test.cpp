#include "check/same_program.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "check/statement_stream.h"

namespace strata {
namespace {

// Comment box lines as the cleaned copy writes them (code page 437).
const std::string kTop = "     '\xC9\xCD\xCD\xCD\xCD\xCD\xCD\xBB";
const std::string kMiddle = "     '\xBA COMMENT FOR IF STATEMENT \xBA";
const std::string kBottom = "     '\xC8\xCD\xCD\xCD\xCD\xCD\xCD\xBC";
// The same in UTF-8, as the copy of a UTF-8 source has them.
const std::string kUtf8Top = "     '\u2554\u2550\u2550\u2557";
const std::string kUtf8Middle = "     '\u2551 COMMENT FOR IF STATEMENT \u2551";
const std::string kUtf8Bottom = "     '\u255A\u2550\u2550\u255D";

/// The statements of a line as the checker reads them, "|" between them.
std::string Read(const std::string& line) {
  std::vector<ProgramStatement> statements;
  ReadLineStatements(line, 1, statements);
  std::string out;
  for (const ProgramStatement& statement : statements) {
    if (!out.empty()) out += " | ";
    out += Describe(statement);
  }
  return out;
}

struct ReadCase {
  std::string line;
  std::string statements;
};

class LineReading : public ::testing::TestWithParam<ReadCase> {};

TEST_P(LineReading, GivesTheStatementsInBlockForm) {
  EXPECT_EQ(Read(GetParam().line), GetParam().statements) << "line: [" << GetParam().line << "]";
}

INSTANTIATE_TEST_SUITE_P(
    Statements, LineReading,
    ::testing::Values(
        ReadCase{"", ""}, ReadCase{"   \t  ", ""}, ReadCase{"x = 1:  y\t=  2", "X = 1 | Y = 2"},
        ReadCase{"PRINT \"a:b\" ; \"C  d\": beep", "PRINT \"a:b\" ; \"C  d\" | BEEP"},
        ReadCase{"PRINT \"open: 'x  ", "PRINT \"open: 'x  "}, ReadCase{"A::B", "label A | B"},
        ReadCase{"X = 1::Y", "X = 1 | Y"},
        // Remarks run to the end of the line; REM only as a word of its own.
        ReadCase{"X = 1 ' a: b  ", "X = 1 | ' a: b"},
        ReadCase{"X = 1: REM a: b", "X = 1 | REM a: b"},
        ReadCase{"REMARK = 1: X", "REMARK = 1 | X"}, ReadCase{"X = 1 '   ", "X = 1"},
        ReadCase{"REM", ""}, ReadCase{"PRINT \"it's\": X", "PRINT \"it's\" | X"},
        // Labels and line numbers, only at the start of a line.
        ReadCase{"Start:", "label START"}, ReadCase{"\tstart: x = 1", "label START | X = 1"},
        ReadCase{"10 PRINT", "label 10 | PRINT"}, ReadCase{"5", "label 5"}, ReadCase{"CLS:", "CLS"},
        ReadCase{"ENDIF:", "label ENDIF"}, ReadCase{"X = 1: Start: Y", "X = 1 | START | Y"},
        // Rule 1: THEN n and ELSE n are jumps.
        ReadCase{"IF A THEN 10", "IF A THEN | GOTO 10 | END IF"},
        ReadCase{"IF A THEN 10 ELSE 20", "IF A THEN | GOTO 10 | ELSE | GOTO 20 | END IF"},
        ReadCase{"IF A GOTO 10 ELSE 20", "IF A THEN | GOTO 10 | ELSE | GOTO 20 | END IF"},
        // Rule 2: a nested single-line IF takes the rest of the line.
        ReadCase{"IF A THEN IF B THEN C: D", "IF A THEN | IF B THEN | C | D | END IF | END IF"},
        // Rule 3: ELSE goes with the nearest THEN that has none.
        ReadCase{"IF A THEN IF B THEN C ELSE D",
                 "IF A THEN | IF B THEN | C | ELSE | D | END IF | END IF"},
        ReadCase{"IF A THEN IF B THEN C ELSE D ELSE E",
                 "IF A THEN | IF B THEN | C | ELSE | D | END IF | ELSE | E | END IF"},
        ReadCase{"IF A THEN B ELSE IF C THEN D ELSE E",
                 "IF A THEN | B | ELSE | IF C THEN | D | ELSE | E | END IF | END IF"},
        ReadCase{"IF A THEN B ELSE C: D", "IF A THEN | B | ELSE | C | D | END IF"},
        // Rule 4: a label or line number before an IF.
        ReadCase{"10 IF A THEN B: C", "label 10 | IF A THEN | B | C | END IF"},
        ReadCase{"Start: IF A THEN B: C", "label START | IF A THEN | B | C | END IF"},
        // Rule 6: NEXT's own counters.
        ReadCase{"NEXT I, J", "NEXT I | NEXT J"}, ReadCase{"next: POKE 1, 2", "NEXT | POKE 1, 2"},
        ReadCase{"NEXT 'row, col", "NEXT | 'row, col"}, ReadCase{"NEXT'comment", "NEXT | 'comment"},
        ReadCase{"9 NEXT", "label 9 | NEXT"},
        // Rule 7: a block IF with a remark behind THEN, tabs and any case.
        ReadCase{"IF A THEN 'c", "IF A THEN | 'c"}, ReadCase{"\tif a then\t' c", "IF A THEN | ' c"},
        ReadCase{"X = 1: IF A THEN", "X = 1 | IF A THEN"},
        ReadCase{"IF A THEN B ' x ELSE C: D", "IF A THEN | B | ' x ELSE C: D | END IF"},
        // Rule 8: THEN, ELSE, NEXT and IF are words outside strings.
        ReadCase{"IF A$ = \"THEN\" THEN B = 1", "IF A$ = \"THEN\" THEN | B = 1 | END IF"},
        ReadCase{"IF ATHENS = 1 THEN B = 2", "IF ATHENS = 1 THEN | B = 2 | END IF"},
        ReadCase{"IF X THEN MODELSET = 1", "IF X THEN | MODELSET = 1 | END IF"},
        ReadCase{"IF X THEN PRINT \"ELSE:\"; Y ELSE STOP",
                 "IF X THEN | PRINT \"ELSE:\"; Y | ELSE | STOP | END IF"},
        ReadCase{"NEXTX = A(1, 2)", "NEXTX = A(1, 2)"},
        ReadCase{"IFLAG = 1: J = 2", "IFLAG = 1 | J = 2"},
        ReadCase{"IF(A)THEN B", "IF (A) THEN | B | END IF"},
        // Block statements.
        ReadCase{"ELSEIF x > 1 THEN", "ELSEIF X > 1 THEN"}, ReadCase{"end   if", "END IF"},
        ReadCase{"ENDIF", "ENDIF"},
        // DATA items keep their case and their apostrophes.
        ReadCase{"DATA Don't, Go: x", "DATA Don't, Go | X"},
        ReadCase{"data \"a:b\", c", "DATA \"a:b\", c"},
        // A type character ends a word: IF$ is the word IF, REM$ is REM.
        ReadCase{"IF$ = 1 THEN B", "IF $ = 1 THEN | B | END IF"},
        ReadCase{"REM$ x: y", "REM$ x: y"}, ReadCase{"X = 1: NEXT$", "X = 1 | NEXT $"},
        ReadCase{"A$ = B$: C", "A$ = B$ | C"},
        // A GOTO ahead of any THEN ends the IF's head.
        ReadCase{"IF GOTO X = 1 THEN 10", "IF  THEN | GOTO X = 1 THEN 10 | END IF"},
        // A number after a colon is no line number.
        ReadCase{"X = 1: 25 PRINT", "X = 1 | 25 PRINT"},
        ReadCase{"IF X THEN:20", "IF X THEN | 20 | END IF"},
        // A colon at the end ends an empty statement, which is nothing.
        ReadCase{"CASE 9:", "CASE 9"},
        ReadCase{"Start: FOR I = 1 TO 3:", "label START | FOR I = 1 TO 3"},
        // A remark behind END IF keeps its colons; DATA items run to a colon.
        ReadCase{"END IF REM:w", "END IF | REM:w"},
        ReadCase{"IF X THEN DATA else", "IF X THEN | DATA else | END IF"},
        ReadCase{"ELSE IF c THEN", "ELSE | IF C THEN"}));

struct PairCase {
  std::string name;
  std::string source;
  std::string copy;
  bool same;
  long line;  // the first source line that would change (not same only)
};

class SourceAndCopy : public ::testing::TestWithParam<PairCase> {};

TEST_P(SourceAndCopy, AreTheSameProgramOrNameTheLineThatChanges) {
  const PairCase& c = GetParam();
  SameProgramVerdict verdict = CompareProgramTexts(c.source, c.copy);
  EXPECT_EQ(verdict.same, c.same) << verdict.detail;
  if (!c.same) {
    EXPECT_EQ(verdict.source_line, c.line) << verdict.detail;
  }
  // Whatever the copy, the source is the same program as itself.
  EXPECT_TRUE(CompareProgramTexts(c.source, c.source).same);
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, SourceAndCopy,
    ::testing::Values(
        // Lines and colons both end statements; layout does not count.
        PairCase{"ColonsAndLines", "X = 1: Y = 2\r\n", "X = 1\r\nY = 2\r\n", true, 0},
        PairCase{"IndentCaseAndBlanks", "for i = 1 to 3\r\nprint  i\r\nnext i\r\n",
                 "FOR I = 1 TO 3\r\n     PRINT i\r\nNEXT I\r\n\r\n\r\n", true, 0},
        PairCase{"LineEnds", "A\nB\rC\r\n", "A\r\nB\r\nC", true, 0},
        // A statement split off its line is told from the copy's line
        // alone only where that line reads as it: else the line is read.
        PairCase{"SplitPieces", "IF A THEN B: C ELSE D\r\nX = 1: Y\r\n",
                 "IF A THEN\r\n B\r\n C\r\nELSE\r\n D\r\nEND IF\r\nX = 1\r\nY\r\n", true, 0},
        PairCase{"SplitPieceInOtherLetters", "X = 1: y = 1  \r\nIF A THEN B\r\n",
                 "X = 1\r\nY = 1\r\nIF A THEN\r\nB\r\nend  if\r\n", true, 0},
        PairCase{"SplitPieceChanged", "X = 1: Y\r\nZ\r\n", "X = 1\r\nW\r\nZ\r\n", false, 1},
        PairCase{"SplitPieceJoinedToTheNext", "X = 1: Y\r\nZ\r\n", "X = 1\r\nY: Z\r\n", false, 1},
        PairCase{"SplitPiecesJoinedAgain", "X = 1: Y = 2: Z\r\n", "X = 1\r\nY = 2: Z\r\n", true, 0},
        PairCase{"SplitEndIfLost", "IF A THEN B\r\nC\r\n", "IF A THEN\r\nB\r\nC\r\n", false, 1},
        PairCase{"SplitElseLost", "IF A THEN B ELSE C\r\n", "IF A THEN\r\nB\r\nC\r\nEND IF\r\n",
                 false, 1},
        PairCase{"SplitIfHeadInOtherBlanks", "IF a  THEN B\r\n", "IF A  THEN\r\nB\r\nEND IF\r\n",
                 true, 0},
        PairCase{"SplitIfHeadChanged", "IF A THEN B\r\n", "IF B THEN\r\nB\r\nEND IF\r\n", false, 1},
        PairCase{"SplitIfHeadWithARemark", "IF A THEN B\r\n", "IF A THEN ' B\r\nEND IF\r\n", false, 1},
        PairCase{"SplitIfGoto", "IF A GOTO 10\r\n", "IF A THEN\r\nGOTO 10\r\nEND IF\r\n", true, 0},
        PairCase{"SplitIfInAnIf", "IF A THEN IF B THEN C\r\n",
                 "IF A THEN\r\nIF B THEN\r\nC\r\nEND IF\r\nEND IF\r\n", true, 0},
        PairCase{"SplitPieceAsARemark", "X = 1: REMARK\r\n", "X = 1\r\nREM ARK\r\n", false, 1},
        PairCase{"CtrlZEndsTheText",
                 "A\r\n\x1a"
                 "B\r\n",
                 "A\r\n", true, 0},
        PairCase{"NulBytesAreNotRead", std::string("A\0 = 1\r\n", 8), "A = 1\r\n", true, 0},
        PairCase{"CommentBoxes", "Start:\r\nIF A THEN B\r\n",
                 kTop + "\r\n" + kMiddle + "\r\n" + kBottom + "\r\nStart:\r\n" + kTop + "\r\n" +
                     kMiddle + "\r\n" + kBottom +
                     "\r\n     IF A THEN\r\n          B\r\n     END IF\r\n",
                 true, 0},
        PairCase{"BoxTopAloneIsARemark", "A\r\n", kTop + "\r\nA\r\n", false, 1},
        // A line alike on both sides is passed over unread, but for a box's
        // top edge: what it says hangs on the lines after it.
        PairCase{"LikeTopEdgesOnlyOneABox", kTop + "\r\nX\r\n" + kBottom + "\r\n",
                 kTop + "\r\n' X\r\n" + kBottom + "\r\n", false, 1},
        // A box between the pieces of a split line is nothing.
        PairCase{"BoxBetweenSplitPieces", "X = 1: Y\r\n",
                 "X = 1\r\n" + kUtf8Top + "\r\n" + kUtf8Middle + "\r\n" + kUtf8Bottom + "\r\nY\r\n",
                 true, 0},
        PairCase{"Utf8CommentBox", "' Gr\u00FC\u00DFe\r\nA\r\n",
                 "' Gr\u00FC\u00DFe\r\n" + kUtf8Top + "\r\n" + kUtf8Middle + "\r\n" + kUtf8Bottom +
                     "\r\nA\r\n",
                 true, 0},
        // Bars that are not the box's make a remark of the program.
        PairCase{"Utf8BoxWithOtherBarsIsARemark", "A\r\n",
                 "     '\u2554\u2550x\u2557\r\n" + kUtf8Middle + "\r\n" + kUtf8Bottom + "\r\nA\r\n",
                 false, 1},
        PairCase{"SingleLineIfAsBlock", "IF X > 0 THEN Y = 1: Z = 2 ELSE Y = -1\r\n",
                 "IF X > 0 THEN\r\n     Y = 1\r\n     Z = 2\r\nELSE\r\n     Y = -1\r\nEND IF\r\n",
                 true, 0},
        PairCase{"RemarkInsideSingleLineIf", "IF A THEN B ' x: C\r\n",
                 "IF A THEN\r\n     B ' x: C\r\nEND IF\r\n", true, 0},
        // Rule 1.
        PairCase{"ThenNumberIsGoto", "IF A THEN 10 ELSE 20\r\n",
                 "IF A THEN\r\n     GOTO 10\r\nELSE\r\n     GOTO 20\r\nEND IF\r\n", true, 0},
        PairCase{"IfGotoWithoutThen", "IF A GOTO 10\r\n", "IF A THEN\r\n GOTO 10\r\nEND IF\r\n",
                 true, 0},
        PairCase{"ThenNumberBecomesALabel", "X = 1\r\nIF A THEN 10\r\n",
                 "X = 1\r\nIF A THEN\r\n     10\r\nEND IF\r\n", false, 2},
        // Rule 2.
        PairCase{"NestedIfWhole", "IF A THEN IF B THEN C: D\r\n",
                 "IF A THEN\r\nIF B THEN\r\nC\r\nD\r\nEND IF\r\nEND IF\r\n", true, 0},
        PairCase{"NestedIfLosesD", "IF A THEN IF B THEN C: D\r\n",
                 "IF A THEN\r\nIF B THEN C\r\nD\r\nEND IF\r\n", false, 1},
        // Rule 3.
        PairCase{"ElseOfTheInnerIf", "IF A THEN IF B THEN C ELSE D\r\n",
                 "IF A THEN\r\n IF B THEN\r\n  C\r\n ELSE\r\n  D\r\n END IF\r\nEND IF\r\n", true,
                 0},
        PairCase{"ElseMovedToTheOuterIf", "IF A THEN IF B THEN C ELSE D\r\n",
                 "IF A THEN\r\n IF B THEN C\r\nELSE\r\n D\r\nEND IF\r\n", false, 1},
        PairCase{"TwoElsesInOneBlock", "IF A THEN B ELSE IF C THEN D ELSE E\r\n",
                 "IF A THEN\r\nB\r\nELSE\r\nIF C THEN D\r\nELSE\r\nE\r\nEND IF\r\n", false, 1},
        // Rule 4.
        PairCase{"NumberBeforeIf", "10 IF A THEN B: C\r\n",
                 "10\r\nIF A THEN\r\nB\r\nC\r\nEND IF\r\n", true, 0},
        PairCase{"LabelBeforeIfCut", "Start: IF A THEN B: C\r\n",
                 "Start: IF A THEN\r\nB\r\nEND IF\r\nC\r\n", false, 1},
        // Rule 5.
        PairCase{"OneCharacterLines", "5\r\n?\r\nB\r\n", "5\r\n     ?\r\n     B\r\n", true, 0},
        PairCase{"LineNumberLabelLost", "X = 1\r\n5\r\nGOTO 5\r\n", "X = 1\r\nGOTO 5\r\n", false,
                 2},
        PairCase{"LoneApostropheMayVanish", "A = 1\r\n'\r\n  ' \r\nB\r\n", "A = 1\r\nB\r\n", true,
                 0},
        PairCase{"CallLost", "A = 1\r\nB\r\n", "A = 1\r\n", false, 2},
        // Rule 6.
        PairCase{"NextWithCounters", "NEXT I, J\r\n", "NEXT I\r\nNEXT  J\r\n", true, 0},
        PairCase{"NextSplitsAPoke", "NEXT: POKE 1, 2\r\n", "NEXT\r\nPOKE 1\r\nNEXT 2\r\n", false,
                 1},
        PairCase{"NextSplitsItsRemark", "NEXT 'row, col\r\n", "NEXT 'row\r\nNEXT col\r\n", false,
                 1},
        // Rule 7.
        PairCase{"BlockIfWithRemark", "\tif a then 'c\r\nb\r\nend if\r\n",
                 "if a then\r\n     'c\r\n     b\r\nend if\r\n", true, 0},
        PairCase{"BlockIfTakenForSingleLine", "IF A THEN 'c\r\nB\r\nEND IF\r\n",
                 "IF A THEN\r\n'c\r\nEND IF\r\nB\r\nEND IF\r\n", false, 2},
        // Rule 8.
        PairCase{"ThenInAString", "IF A$ = \"THEN\" THEN B = 1\r\n",
                 "IF A$ = \"THEN\" THEN\r\n     B = 1\r\nEND IF\r\n", true, 0},
        PairCase{"CutInsideTheString", "IF A$ = \"THEN\" THEN B = 1\r\n",
                 "IF A$ = \"THEN\r\n     THEN B = 1\r\nEND IF\r\n", false, 1},
        PairCase{"NextInAName", "NEXTX = A(1, 2)\r\n", "NEXTX = A(1\r\nNEXT  2)\r\n", false, 1},
        PairCase{"ElseInAName", "IF X THEN MODELSET = 1\r\n",
                 "IF X THEN\r\n     MOD\r\nELSET\r\n      = 1\r\nEND IF\r\n", false, 1},
        // Rule 9: a numbered NEXT.
        PairCase{"NumberedNext", "9 NEXT\r\n", "9\r\n     NEXT\r\n", true, 0},
        // Rule 10.
        PairCase{"TabbedLabel", "\tStart: X = 1\r\n", "Start:\r\n     X = 1\r\n", true, 0},
        PairCase{"LabelLosesItsColon", "\tStart: X = 1\r\n", "Start\r\nX = 1\r\n", false, 1},
        PairCase{"KeptColonAfterAStatement", "CLS: X = 1\r\n", "CLS:\r\nX = 1\r\n", true, 0},
        // Rule 11: blanks at the end of an open string are part of it.
        PairCase{"OpenStringKeepsItsBlanks", "PRINT \"a   \r\n", "PRINT \"a\r\n", false, 1},
        PairCase{"TrailingBlanksOfCode", "PRINT a   \r\n", "PRINT a\r\n", true, 0},
        // Strings, remarks and DATA count as written.
        PairCase{"CaseInAString", "PRINT \"a\"\r\n", "PRINT \"A\"\r\n", false, 1},
        PairCase{"BlanksInAString", "PRINT \"a  b\"\r\n", "PRINT \"a b\"\r\n", false, 1},
        PairCase{"CaseInARemark", "X = 1 ' note\r\n", "X = 1 ' NOTE\r\n", false, 1},
        PairCase{"CaseInData", "DATA abc\r\n", "DATA ABC\r\n", false, 1},
        PairCase{"RemarkCutIntoAStatement", "X = 1 ' a: b\r\n", "X = 1 ' a\r\nb\r\n", false, 1},
        PairCase{"ColonInAStringCut", "PRINT \"a:b\": X\r\n", "PRINT \"a\r\nb\"\r\nX\r\n", false,
                 1},
        PairCase{"WordsJoined", "A B\r\n", "AB\r\n", false, 1},
        // Only blanks and tabs are nothing; any other byte is part of the
        // program.
        PairCase{"ControlCharacterLost", "\x0cX = 1\r\n", "X = 1\r\n", false, 1},
        PairCase{"StarLost", "*X = 1\r\n", "X = 1\r\n", false, 1},
        PairCase{"NumberAfterAColonBecomesALabel", "X = 1: 25 PRINT\r\n", "X = 1\r\n25 PRINT\r\n",
                 false, 1},
        PairCase{"EscBeforeAnIf", "\x1b IF A THEN B: C\r\n", "\x1b IF A THEN B\r\nC\r\n", true, 0},
        // A colon at the end, the letter case of block words and the line a
        // block IF in an ELSE branch stands on change nothing; a lost
        // statement, a remark cut short or data taken for a branch do.
        PairCase{"CaseWithItsColonAsABranch", "SELECT CASE K\r\nCASE 9:\r\nX\r\nEND SELECT\r\n",
                 "SELECT CASE K\r\n     CASE 9\r\n          X\r\nEND SELECT\r\n", true, 0},
        PairCase{"CaseLosesAStatement", "CASE IS = 1: o$ = num$: GOTO EOW:\r\n",
                 "CASE IS = 1\r\n     GOTO EOW\r\n", false, 1},
        PairCase{"ForInAnyCase", "for i = 1 to 3: Next i\r\n", "FOR i = 1 TO 3\r\nnext I\r\n", true,
                 0},
        PairCase{"ElseThenBlockIf", "ELSE IF c THEN\r\n", "ELSE\r\n     IF c THEN\r\n", true, 0},
        PairCase{"ElseThenBlockIfMadeElseIf", "ELSE IF c THEN\r\n", "ELSEIF c THEN\r\n", false, 1},
        PairCase{"RemarkBehindEndIfCut", "END IF REM:w\r\n", "END IF REM\r\nw\r\n", false, 1},
        PairCase{"DataTakenForElse", "IF X THEN DATA else\r\n",
                 "IF X THEN\r\n     DATA\r\nelse\r\nEND IF\r\n", false, 1},
        PairCase{"ColonAfterThenTakenForAJump", "IF X THEN:20\r\n",
                 "IF X THEN\r\n     GOTO 20\r\nEND IF\r\n", false, 1},
        // Lost and added statements.
        PairCase{"LostLine", "A\r\nB\r\nC\r\n", "A\r\nC\r\n", false, 2},
        PairCase{"AddedStatementAtTheEnd", "A\r\nB\r\n", "A\r\nB\r\nC\r\n", false, 2},
        PairCase{"EmptyCopy", "\r\n\r\nA = 1\r\n", "", false, 3},
        PairCase{"EmptyBoth", "\r\n   \r\n", "", true, 0}),
    [](const ::testing::TestParamInfo<PairCase>& info) { return info.param.name; });

TEST(CompareStatementStreams, ReadsOnlyAsFarAsTheFirstDifference) {
  // A long text whose copy differs at its third line: the check stops
  // there, having read a few lines of each, not the whole texts.
  long source_lines = 0;
  long copy_lines = 0;
  auto numbered = [](long& count, bool copy) {
    return [&count, copy](std::string& line) {
      if (count == 1000000) return false;
      ++count;
      line = (copy && count == 3) ? "X = 0" : "X = " + std::to_string(count);
      return true;
    };
  };
  SameProgramVerdict verdict =
      CompareStatementStreams(numbered(source_lines, false), numbered(copy_lines, true));
  EXPECT_FALSE(verdict.same);
  EXPECT_EQ(verdict.source_line, 3);
  EXPECT_LE(source_lines, 6);
  EXPECT_LE(copy_lines, 6);
  EXPECT_NE(verdict.detail.find("X = 3"), std::string::npos) << verdict.detail;
}

// A source may hand each line in bytes it overwrites at the next call (as
// a file table hands a line from its chunk): the lines held to tell a
// comment box are kept whole meanwhile.
TEST(CompareStatementStreams, KeepsTheLinesItHoldsWhenTheSourceReusesItsBytes) {
  auto reused = [](std::vector<std::string> lines) {
    auto bytes = std::make_shared<std::array<char, 64>>();
    auto next = std::make_shared<std::size_t>(0);
    return LineSource([lines, bytes, next](std::string_view& line, std::string&) {
      if (*next == lines.size()) return false;
      const std::string& text = lines[(*next)++];
      bytes->fill('?');
      std::copy(text.begin(), text.end(), bytes->begin());
      line = std::string_view(bytes->data(), text.size());
      return true;
    });
  };
  // A top edge with no box below it is a remark, read after the lines
  // after it.
  auto kept = [](std::vector<std::string> lines) {
    auto next = std::make_shared<std::size_t>(0);
    return LineSource([lines, next](std::string_view& line, std::string&) {
      if (*next == lines.size()) return false;
      line = lines[(*next)++];
      return true;
    });
  };
  EXPECT_TRUE(CompareStatementStreams(kept({kTop, "A", "B"}), reused({kTop, "A", "B"})).same);
  const std::vector<std::string> boxed = {kTop, kMiddle, kBottom, "     IF A THEN", "B", "END IF"};
  EXPECT_TRUE(CompareStatementStreams(reused({"IF A THEN B"}), reused(boxed)).same);
  const SameProgramVerdict verdict =
      CompareStatementStreams(reused({"IF A THEN C"}), reused(boxed));
  EXPECT_FALSE(verdict.same);
  EXPECT_EQ(verdict.detail, "source \"C\" (line 1), copy \"B\" (line 5)");
}

// Lines are cut the same whatever the reads hand at a time: a CR LF split
// between two reads is one line end, NULs go, Ctrl-Z ends the text.
TEST(ByteLineReaderTest, CutsTheSameLinesAtEveryReadSize) {
  struct Case {
    std::string bytes;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {"", {}},
      {"A", {"A"}},
      {"A\r\nB\r\n", {"A", "B"}},
      {"A\rB\nC\r\n\r\nD", {"A", "B", "C", "", "D"}},
      {"\r\r\n\n", {"", "", ""}},
      {std::string("A\0B\r\n\0\r\n", 8), {"AB", ""}},
      {"A\r\nB\x1a\r\nC\r\n", {"A", "B"}},
      {"\x1a"
       "A\r\n",
       {}},
      {std::string(70000, 'x') + "\r\n" + std::string(70000, 'y'),
       {std::string(70000, 'x'), std::string(70000, 'y')}},
  };
  for (const Case& c : cases) {
    for (std::size_t step : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{65536}}) {
      SCOPED_TRACE(::testing::Message() << "step " << step << " " << c.bytes.substr(0, 20));
      std::size_t at = 0;
      LineReader reader = ByteLineReader([&](char* buffer, std::size_t size) {
        const std::size_t n = std::min({size, step, c.bytes.size() - at});
        std::copy_n(c.bytes.data() + at, n, buffer);
        at += n;
        return n;
      });
      std::vector<std::string> lines;
      std::string line;
      while (reader(line)) lines.push_back(line);
      EXPECT_EQ(lines, c.lines);
    }
    std::vector<std::string> whole;
    std::string line;
    LineReader text = TextLineReader(c.bytes);
    while (text(line)) whole.push_back(line);
    EXPECT_EQ(whole, c.lines);
  }
}

}  // namespace
}  // namespace strata
