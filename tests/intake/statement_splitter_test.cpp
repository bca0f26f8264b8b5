#include "intake/statement_splitter.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "basic/words.h"
#include "console/text_rules.h"
#include "support/case_names.h"

namespace strata {
namespace {

/// One statement as the engine received it, with CommentLineFlag at that
/// moment.
struct Piece {
  std::string text;
  int flag;
  bool operator==(const Piece&) const = default;
};

void PrintTo(const Piece& piece, std::ostream* os) {
  *os << "{\"" << piece.text << "\", " << piece.flag << "}";
}

class RecordingSink : public StatementSink {
 public:
  explicit RecordingSink(const int16_t& flag) : flag_(flag) {}
  // The layout takes its statement from the bounds the splitter measured:
  // they must be what trimming the statement gives.
  void Take(CutStatement StatementText) override {
    const std::string_view text = StatementText.text;
    EXPECT_EQ(StatementText.blanks, LeadingBlanks(text)) << "[" << text << "]";
    EXPECT_EQ(StatementText.length, TrimEndOutsideString(text.substr(LeadingBlanks(text))).size())
        << "[" << text << "]";
    pieces.push_back({std::string(text), flag_});
  }
  std::vector<Piece> pieces;

 private:
  const int16_t& flag_;
};

struct SplitCase {
  std::string line;
  std::vector<Piece> pieces;
  int final_flag;
};

void PrintTo(const SplitCase& c, std::ostream* os) { *os << "[" << c.line << "]"; }

std::string NameOf(const ::testing::TestParamInfo<SplitCase>& info) {
  return testing::CaseName(info.index, info.param.line);
}

std::vector<Piece> Split(std::string line, int16_t& flag) {
  std::string made;
  RecordingSink sink(flag);
  SplitLine(line, flag, made, sink);
  return sink.pieces;
}

class WorkedExamples : public ::testing::TestWithParam<SplitCase> {};

TEST_P(WorkedExamples, HandsThePiecesInOrderWithTheCommentFlag) {
  const SplitCase& c = GetParam();
  int16_t flag = 0;
  EXPECT_EQ(Split(c.line, flag), c.pieces) << "line: [" << c.line << "]";
  EXPECT_EQ(flag, c.final_flag) << "line: [" << c.line << "]";
}

INSTANTIATE_TEST_SUITE_P(
    SplitStatements, WorkedExamples,
    ::testing::Values(
        SplitCase{"    X = 1: Y = 2   ", {{"X = 1", 0}, {" Y = 2", 0}}, 0},
        SplitCase{"PRINT \"A\": PRINT \"B\"", {{"PRINT \"A\"", 0}, {" PRINT \"B\"", 0}}, 0},
        SplitCase{"PRINT \":\": X = 1", {{"PRINT \":\"", 0}, {" X = 1", 0}}, 0},
        SplitCase{"PRINT \"A\"; X: PRINT \":\"", {{"PRINT \"A\"; X", 0}, {" PRINT \":\"", 0}}, 0},
        SplitCase{"FOR I = 1 TO 10: PRINT I, J: NEXT I",
                  {{"FOR I = 1 TO 10", 0}, {" PRINT I, J", 0}, {" NEXT I", 0}},
                  0},
        SplitCase{"    ' a comment", {{"    ' a comment", 1}}, 1},
        SplitCase{"IF X = 1 THEN ' test it", {{"IF X = 1 THEN ", 0}, {"' test it", 1}}, 1},
        // The apostrophe right behind THEN begins the comment only.
        SplitCase{"IF X = 1 THEN'test", {{"IF X = 1 THEN", 0}, {"'test", 1}}, 1},
        // A block IF with a comment is one in any letter case.
        SplitCase{"if x = 1 then ' lower", {{"if x = 1 then ", 0}, {"' lower", 1}}, 1},
        SplitCase{"IF X = 1 THEN PRINT A: PRINT B", {{"IF X = 1 THEN PRINT A: PRINT B", 0}}, 0},
        SplitCase{"NEXT I, J", {{"NEXT I", 0}, {"NEXT  J", 0}}, 0},
        SplitCase{"next i, j, k", {{"next i", 0}, {"NEXT  j", 0}, {"NEXT  k", 0}}, 0},
        SplitCase{"NEXT I: PRINT", {{"NEXT I", 0}, {" PRINT", 0}}, 0},
        SplitCase{"Start:", {{"Start:", 0}}, 0},
        // A label keeps its colon when a statement follows it, so the
        // cleaned copy still holds the label; a statement word before the colon
        // and a later piece without blanks are cut as usual.
        SplitCase{"Start: PRINT X", {{"Start:", 0}, {" PRINT X", 0}}, 0},
        SplitCase{"Loop.2: X = 1: Y = 2", {{"Loop.2:", 0}, {" X = 1", 0}, {" Y = 2", 0}}, 0},
        SplitCase{"CLS: PRINT X", {{"CLS", 0}, {" PRINT X", 0}}, 0},
        SplitCase{"print: beep", {{"print", 0}, {" beep", 0}}, 0},
        SplitCase{"A=1: B=2", {{"A=1", 0}, {" B=2", 0}}, 0},
        SplitCase{"X = 1: Again: BEEP", {{"X = 1", 0}, {" Again", 0}, {" BEEP", 0}}, 0},
        // A reserved word that cannot be a statement by itself is a label
        // where the dialect does not reserve it (GOSUB insert), and a word
        // that is a whole statement is none even when the word list lacks it.
        SplitCase{"insert: : LOCATE 6, 38", {{"insert:", 0}, {" ", 0}, {" LOCATE 6, 38", 0}}, 0},
        SplitCase{"SLEEP: a$ = INKEY$", {{"SLEEP", 0}, {" a$ = INKEY$", 0}}, 0},
        SplitCase{"DO: LOOP WHILE X", {{"DO", 0}, {" LOOP WHILE X", 0}}, 0},
        SplitCase{"A = 1: B = 2:", {{"A = 1", 0}, {" B = 2", 0}, {"", 0}}, 0},
        SplitCase{"A=1::B=2", {{"A=1", 0}, {"", 0}, {"B=2", 0}}, 0},
        // A remark runs to the end of its line: its colons are no cuts, so
        // that none of its words becomes a statement of the cleaned copy.
        SplitCase{"X = 1 ' note: here", {{"X = 1 ' note: here", 0}}, 0},
        SplitCase{"X = 1: ' note", {{"X = 1", 0}, {" ' note", 0}}, 0},
        // A REM line is a comment line like an apostrophe line.
        SplitCase{"REM x: y", {{"REM x: y", 1}}, 1},
        SplitCase{"A = 1: rem x: y", {{"A = 1", 0}, {" rem x: y", 0}}, 0},
        SplitCase{"REMARK = 1: B = 2", {{"REMARK = 1", 0}, {" B = 2", 0}}, 0},
        SplitCase{"PRINT \"it's\": X = 1 ' a: b", {{"PRINT \"it's\"", 0}, {" X = 1 ' a: b", 0}}, 0},
        // IF counts only as a word of its own: IFLAG is a name.
        SplitCase{"IFLAG = 1: J = 2", {{"IFLAG = 1", 0}, {" J = 2", 0}}, 0},
        SplitCase{"", {}, 0}, SplitCase{"      ", {}, 0},
        // A line of one character is a statement (a call, PRINT, a line
        // number); a lone apostrophe is a comment line like any other.
        SplitCase{"X", {{"X", 0}}, 0}, SplitCase{"'", {{"'", 1}}, 1},
        SplitCase{"   '  ", {{"   '  ", 1}}, 1}),
    NameOf);

// Lines the table does not show: what is trimmed and what is handed as read.
INSTANTIATE_TEST_SUITE_P(
    HandedAsRead, WorkedExamples,
    ::testing::Values(
        // A line without a cut keeps its blanks; a NEXT line is handed trimmed.
        SplitCase{"   PRINT X   ", {{"   PRINT X   ", 0}}, 0},
        SplitCase{"   NEXT I   ", {{"NEXT I", 0}}, 0},
        // A one-character line with blanks around it is a statement too.
        SplitCase{"   X   ", {{"   X   ", 0}}, 0},
        SplitCase{"  PRINT \"A  ", {{"  PRINT \"A  ", 0}}, 0},
        SplitCase{" \tIF X THEN Y = 1  ", {{" \tIF X THEN Y = 1  ", 0}}, 0},
        SplitCase{"BEEP:B", {{"BEEP", 0}, {"B", 0}}, 0},
        SplitCase{"BEEP: B", {{"BEEP", 0}, {" B", 0}}, 0},
        // A tab is not a blank: the line is not trimmed by it.
        SplitCase{"\tX", {{"\tX", 0}}, 0},
        // A comment line indented with tabs is still a comment line, whole.
        SplitCase{"\t\t'*** FRAMES: shows the frame", {{"\t\t'*** FRAMES: shows the frame", 1}}, 1},
        // A comma inside a string cuts no NEXT.
        SplitCase{"NEXT \"a,b\"", {{"NEXT \"a,b\"", 0}}, 0},
        // The IF of the comment rule is found in any letter case.
        SplitCase{"If X THEN ' c: d", {{"If X THEN ", 0}, {"' c: d", 1}}, 1},
        // A block IF comment is handed trimmed, and nothing else is cut.
        SplitCase{"  IF A THEN    ' x: y  ", {{"IF A THEN ", 0}, {"' x: y", 1}}, 1},
        // A string after a closed one protects its colons as well.
        SplitCase{"A \"1\" B \":\" C: D", {{"A \"1\" B \":\" C", 0}, {" D", 0}}, 0},
        // Lines are searched for quotes, apostrophes and colons in steps of
        // eight or sixteen bytes: marks in every place of a step and in the
        // last bytes, strings across steps, and bytes above 127 that differ
        // from a mark in one bit.
        SplitCase{"ABCDEFGHIJKLMNOP = 1: Q = \"a:b:c:d:e\": R = 2 ' x: y",
                  {{"ABCDEFGHIJKLMNOP = 1", 0}, {" Q = \"a:b:c:d:e\"", 0}, {" R = 2 ' x: y", 0}},
                  0},
        SplitCase{"X$ = \"\xBA\xA2\xA7\xBA\xA2\xA7\xBA\xA2\xA7\": Y = 1",
                  {{"X$ = \"\xBA\xA2\xA7\xBA\xA2\xA7\xBA\xA2\xA7\"", 0}, {" Y = 1", 0}},
                  0},
        SplitCase{"IF A$ = \"0123456789:'\" THEN ' c: d",
                  {{"IF A$ = \"0123456789:'\" THEN ", 0}, {"' c: d", 1}},
                  1},
        // A colon before a digit inside a string does not keep the line whole.
        SplitCase{"X$ = \":5\": Y = 1", {{"X$ = \":5\"", 0}, {" Y = 1", 0}}, 0}),
    NameOf);

// An IF after a colon takes the rest of the line with it: the statements
// behind its THEN stay governed by it instead of becoming statements of
// their own. A word that merely begins with IF is cut as usual.
INSTANTIATE_TEST_SUITE_P(
    IfAfterAColon, WorkedExamples,
    ::testing::Values(
        SplitCase{"cc = cc + 1: IF cc = 25 THEN cc = 0: col = col + 1",
                  {{"cc = cc + 1", 0}, {" IF cc = 25 THEN cc = 0: col = col + 1", 0}},
                  0},
        SplitCase{"hou:  if h > 23 THEN d = d + 1: GOTO hou",
                  {{"hou:", 0}, {"  if h > 23 THEN d = d + 1: GOTO hou", 0}},
                  0},
        SplitCase{"A = 1: B = 2: IF(A) THEN C: D",
                  {{"A = 1", 0}, {" B = 2", 0}, {" IF(A) THEN C: D", 0}},
                  0},
        // Indented with a tab, an IF line is not cut either.
        SplitCase{
            "\tIF K THEN A = 1: IF S THEN BEEP", {{"\tIF K THEN A = 1: IF S THEN BEEP", 0}}, 0},
        SplitCase{"X = 1:\tIF K THEN A: B", {{"X = 1", 0}, {"\tIF K THEN A: B", 0}}, 0},
        SplitCase{"A = 1: IFLAG = 2: B = 3", {{"A = 1", 0}, {" IFLAG = 2", 0}, {" B = 3", 0}}, 0},
        // A type character ends a word: IF% is the word IF, and the rest of
        // the line stays with it (keeping colons never changes a program).
        SplitCase{"A = 1: IF% = 2: B = 3", {{"A = 1", 0}, {" IF% = 2: B = 3", 0}}, 0}),
    NameOf);

// The rules that keep the cleaned copy the same program as its source.
INSTANTIATE_TEST_SUITE_P(
    SameProgram, WorkedExamples,
    ::testing::Values(
        // A line number or a label before an IF does not let its colons be cut.
        SplitCase{"10 IF A THEN B: C", {{"10 IF A THEN B: C", 0}}, 0},
        SplitCase{"Start: IF A THEN B: C", {{"Start:", 0}, {" IF A THEN B: C", 0}}, 0},
        SplitCase{"ELSE IF A THEN B: C", {{"ELSE IF A THEN B: C", 0}}, 0},
        // Lines of one character.
        SplitCase{"5", {{"5", 0}}, 0}, SplitCase{"?", {{"?", 0}}, 0},
        SplitCase{"\tB", {{"\tB", 0}}, 0},
        // NEXT is cut at the commas of its own counters only.
        SplitCase{"NEXT: POKE 1, 2", {{"NEXT", 0}, {" POKE 1, 2", 0}}, 0},
        SplitCase{"NEXT 'row, col", {{"NEXT 'row, col", 0}}, 0},
        SplitCase{"NEXT I, J ' row, col", {{"NEXT I", 0}, {"NEXT  J ' row, col", 0}}, 0},
        SplitCase{"FOR J = 1 TO 2: NEXT J, I", {{"FOR J = 1 TO 2", 0}, {" NEXT J", 0}, {"NEXT  I", 0}}, 0},
        SplitCase{"9 NEXT I, J", {{"9 NEXT I", 0}, {"NEXT  J", 0}}, 0},
        SplitCase{"NEXTX = A(1, 2)", {{"NEXTX = A(1, 2)", 0}}, 0},
        // A block IF with a comment behind its THEN wherever it stands.
        SplitCase{"\tIF A THEN 'c", {{"\tIF A THEN ", 0}, {"'c", 1}}, 1},
        SplitCase{"IF A THEN\t'c", {{"IF A THEN\t", 0}, {"'c", 1}}, 1},
        SplitCase{"IF A THEN '", {{"IF A THEN ", 0}, {"'", 1}}, 1},
        SplitCase{"IF A THEN\t\t 'c", {{"IF A THEN\t", 0}, {"'c", 1}}, 1},
        SplitCase{"X = 1: IF A THEN 'c", {{"X = 1", 0}, {" IF A THEN ", 0}, {"'c", 1}}, 1},
        SplitCase{"Start: if a then 'c", {{"Start:", 0}, {" if a then ", 0}, {"'c", 1}}, 1},
        SplitCase{"10 IF A THEN ' c", {{"10 IF A THEN ", 0}, {"' c", 1}}, 1},
        // A single-line IF with a comment stays whole.
        SplitCase{"IF A THEN B ' c: d", {{"IF A THEN B ' c: d", 0}}, 0},
        // THEN and IF are words found outside strings.
        SplitCase{"IF A$ = \"THEN\" THEN B = 1: C = 2", {{"IF A$ = \"THEN\" THEN B = 1: C = 2", 0}}, 0},
        SplitCase{"IF A$ = \"x\" THEN 'c", {{"IF A$ = \"x\" THEN ", 0}, {"'c", 1}}, 1},
        SplitCase{"IF A$ = \"THEN 'x\" THEN B", {{"IF A$ = \"THEN 'x\" THEN B", 0}}, 0},
        // A label keeps its colon wherever its line is indented; words
        // that are no QuickBASIC statements may be labels.
        SplitCase{"\tStart: X = 1", {{"\tStart:", 0}, {" X = 1", 0}}, 0},
        SplitCase{"  \t Start: X = 1", {{"\t Start:", 0}, {" X = 1", 0}}, 0},
        SplitCase{"STACK: X = 1", {{"STACK:", 0}, {" X = 1", 0}}, 0},
        SplitCase{"endif: X = 1", {{"endif:", 0}, {" X = 1", 0}}, 0},
        SplitCase{"ROLLBACK: X = 1", {{"ROLLBACK:", 0}, {" X = 1", 0}}, 0},
        SplitCase{"Start : X = 1", {{"Start :", 0}, {" X = 1", 0}}, 0},
        SplitCase{"CLS : X = 1", {{"CLS ", 0}, {" X = 1", 0}}, 0},
        // A REM line behind blanks or tabs is a comment line.
        SplitCase{"  \trem a: b", {{"  \trem a: b", 1}}, 1},
        SplitCase{"REMARK = 1", {{"REMARK = 1", 0}}, 0},
        SplitCase{"REM$ x: y", {{"REM$ x: y", 1}}, 1},
        // The words with rules of their own are told at the line's start
        // in any letter case.
        SplitCase{"rem x: y", {{"rem x: y", 1}}, 1},
        SplitCase{"Rem x: y", {{"Rem x: y", 1}}, 1},
        SplitCase{"else rem x: y", {{"else rem x: y", 0}}, 0},
        SplitCase{"end if rem x: y", {{"end if rem x: y", 0}}, 0},
        SplitCase{"elseif a then rem x: y", {{"elseif a then rem x: y", 0}}, 0},
        SplitCase{"if a then b: c", {{"if a then b: c", 0}}, 0},
        SplitCase{"Next i, j", {{"Next i", 0}, {"NEXT  j", 0}}, 0},
        // Blanks at the end of a string left open belong to the program.
        SplitCase{"X = 1: PRINT \"ab  ", {{"X = 1", 0}, {" PRINT \"ab  ", 0}}, 0},
        SplitCase{"X = 1: PRINT \"ab\"  ", {{"X = 1", 0}, {" PRINT \"ab\"", 0}}, 0},
        // A statement that begins with a digit would be a line number on a
        // line of its own, and the one ahead of it could become a label:
        // such a line is not cut at its colons.
        SplitCase{"X = 1: 25 PRINT", {{"X = 1: 25 PRINT", 0}}, 0},
        SplitCase{"A: B:\t7: C", {{"A: B:\t7: C", 0}}, 0},
        SplitCase{"X = 1: alarm: 3v", {{"X = 1: alarm: 3v", 0}}, 0},
        SplitCase{"NEXT I, J: 5", {{"NEXT I", 0}, {"NEXT  J: 5", 0}}, 0},
        SplitCase{"X = 1: IF A THEN B: 5 C", {{"X = 1", 0}, {" IF A THEN B: 5 C", 0}}, 0},
        // The head of an IF ends at its first THEN or GOTO: a THEN behind
        // either is no block IF.
        SplitCase{"IF GOTO X = 1 THEN 'c: d", {{"IF GOTO X = 1 THEN 'c: d", 0}}, 0},
        SplitCase{"IF A THEN B THEN 'c", {{"IF A THEN B THEN 'c", 0}}, 0},
        SplitCase{"IF A$ = \"GOTO\" THEN 'c", {{"IF A$ = \"GOTO\" THEN ", 0}, {"'c", 1}}, 1}),
    NameOf);

// A line that ends in a colon is cut like any other: the colon ends an
// empty statement, and a label in front keeps its own colon. A label alone
// is its line.
INSTANTIATE_TEST_SUITE_P(
    ColonAtTheEnd, WorkedExamples,
    ::testing::Values(
        SplitCase{"CASE 9:", {{"CASE 9", 0}, {"", 0}}, 0},
        SplitCase{"  CASE ELSE:", {{"CASE ELSE", 0}, {"", 0}}, 0},
        SplitCase{"CASE IS = 1: X: GOTO EOW:",
                  {{"CASE IS = 1", 0}, {" X", 0}, {" GOTO EOW", 0}, {"", 0}},
                  0},
        SplitCase{"Start: FOR I = 1 TO 3:", {{"Start:", 0}, {" FOR I = 1 TO 3", 0}, {"", 0}}, 0},
        SplitCase{"min: IF a THEN b: GOTO min:", {{"min:", 0}, {" IF a THEN b: GOTO min:", 0}}, 0},
        SplitCase{"NEXT I, J:", {{"NEXT I", 0}, {"NEXT  J", 0}, {"", 0}}, 0},
        SplitCase{"CLS:", {{"CLS", 0}, {"", 0}}, 0},
        SplitCase{"PRINT \"a:\":", {{"PRINT \"a:\"", 0}, {"", 0}}, 0},
        SplitCase{"Start:", {{"Start:", 0}}, 0},
        SplitCase{"  \tStart:  ", {{"  \tStart:  ", 0}}, 0},
        SplitCase{"Start::", {{"Start:", 0}, {"", 0}, {"", 0}}, 0},
        // The colon of an open string is the string's.
        SplitCase{"PRINT \"a:", {{"PRINT \"a:", 0}}, 0},
        // A statement behind a colon that begins with a digit still keeps
        // the line whole.
        SplitCase{"X = 1: 5:", {{"X = 1: 5:", 0}}, 0}),
    NameOf);

// END IF, ELSE and ELSEIF ... THEN followed by a REM or an IF keep the rest
// of the line, as a REM or an IF does; followed by anything else they are
// cut as usual.
INSTANTIATE_TEST_SUITE_P(
    RestOfTheLine, WorkedExamples,
    ::testing::Values(
        SplitCase{"END IF IF THEN:L", {{"END IF IF THEN:L", 0}}, 0},
        SplitCase{"END IF REM:w", {{"END IF REM:w", 0}}, 0},
        SplitCase{"ELSE REM:", {{"ELSE REM:", 0}}, 0},
        SplitCase{"ELSEIF A THEN rem B: C", {{"ELSEIF A THEN rem B: C", 0}}, 0},
        SplitCase{"ELSE\tEND IF IF A THEN B: C", {{"ELSE\tEND IF IF A THEN B: C", 0}}, 0},
        SplitCase{"X = 1: ELSE REM:y", {{"X = 1", 0}, {" ELSE REM:y", 0}}, 0},
        SplitCase{"else X = 1: Y", {{"else X = 1", 0}, {" Y", 0}}, 0},
        SplitCase{"ELSEIF A THEN B: C", {{"ELSEIF A THEN B", 0}, {" C", 0}}, 0},
        SplitCase{"END IF X: Y", {{"END IF X", 0}, {" Y", 0}}, 0},
        SplitCase{"ELSE: X", {{"ELSE", 0}, {" X", 0}}, 0},
        SplitCase{"END IF: X", {{"END IF", 0}, {" X", 0}}, 0},
        SplitCase{"ELSEIF A THEN: C", {{"ELSEIF A THEN", 0}, {" C", 0}}, 0},
        SplitCase{"ELSEIF A: B", {{"ELSEIF A", 0}, {" B", 0}}, 0},
        SplitCase{"ELSE 'x: y", {{"ELSE 'x: y", 0}}, 0},
        // A statement behind a colon that begins with a digit keeps the
        // line whole only when the cuts ahead of it reach it.
        SplitCase{"BEEP: ELSE REM B: 5", {{"BEEP", 0}, {" ELSE REM B: 5", 0}}, 0}),
    NameOf);

// ELSE IF c THEN with nothing but a comment behind THEN is an ELSE whose
// branch begins with a block IF: the ELSE is handed apart, then the IF.
INSTANTIATE_TEST_SUITE_P(
    ElseThenBlockIf, WorkedExamples,
    ::testing::Values(
        SplitCase{"ELSE IF c THEN", {{"ELSE", 0}, {" IF c THEN", 0}}, 0},
        SplitCase{"else\tif c then", {{"else", 0}, {"\tif c then", 0}}, 0},
        SplitCase{"  ELSE IF c THEN 'x: y", {{"ELSE", 0}, {" IF c THEN ", 0}, {"'x: y", 1}}, 1},
        SplitCase{"10 ELSE IF c THEN", {{"10 ELSE", 0}, {" IF c THEN", 0}}, 0},
        SplitCase{"BEEP: ELSE IF c THEN", {{"BEEP", 0}, {" ELSE", 0}, {" IF c THEN", 0}}, 0},
        // A single-line IF behind ELSE stays with it.
        SplitCase{"ELSE IF c THEN d: e", {{"ELSE IF c THEN d: e", 0}}, 0},
        SplitCase{"ELSE IF c THEN d 'x", {{"ELSE IF c THEN d 'x", 0}}, 0},
        SplitCase{"ELSEIF c THEN", {{"ELSEIF c THEN", 0}}, 0},
        // So is END IF IF c THEN: the END IF, then the block IF.
        SplitCase{"END IF IF c THEN", {{"END IF", 0}, {" IF c THEN", 0}}, 0},
        SplitCase{"end if\tif c then 'x", {{"end if", 0}, {"\tif c then ", 0}, {"'x", 1}}, 1}),
    NameOf);

// A double quote without its partner: the colons before it are cut, those
// after it are not, and the search ends.
INSTANTIATE_TEST_SUITE_P(
    UnclosedQuote, WorkedExamples,
    ::testing::Values(
        SplitCase{"PRINT \"A: B", {{"PRINT \"A: B", 0}}, 0},
        SplitCase{"X = 1: PRINT \"A: B: C", {{"X = 1", 0}, {" PRINT \"A: B: C", 0}}, 0},
        SplitCase{"BEEP: B: PRINT \"x:y", {{"BEEP", 0}, {" B", 0}, {" PRINT \"x:y", 0}}, 0},
        SplitCase{"PRINT \"ok\": PRINT \"x: y", {{"PRINT \"ok\"", 0}, {" PRINT \"x: y", 0}}, 0},
        SplitCase{"PRINT \"ok\"; \"x: y", {{"PRINT \"ok\"; \"x: y", 0}}, 0}),
    NameOf);

// Lines are told apart by their first word and their first quote,
// apostrophe or colon before they are walked in full: a remark or a string
// that comes first, and marks at either end of lines of every length up to
// and past one step of sixteen bytes.
INSTANTIATE_TEST_SUITE_P(
    FirstWordAndFirstMark, WorkedExamples,
    ::testing::Values(
        SplitCase{"A:B", {{"A:", 0}, {"B", 0}}, 0},
        SplitCase{"AB:CD", {{"AB:", 0}, {"CD", 0}}, 0},
        SplitCase{"ABCDEFG:H", {{"ABCDEFG:", 0}, {"H", 0}}, 0},
        SplitCase{"ABCDEFGHIJKLMNO:P", {{"ABCDEFGHIJKLMNO:", 0}, {"P", 0}}, 0},
        SplitCase{"AB = \"", {{"AB = \"", 0}}, 0},
        SplitCase{"X = 1  ' a: b", {{"X = 1  ' a: b", 0}}, 0},
        SplitCase{"PRINT \"a:b\"; X", {{"PRINT \"a:b\"; X", 0}}, 0},
        SplitCase{"PRINT \"a:b\": X = 1", {{"PRINT \"a:b\"", 0}, {" X = 1", 0}}, 0},
        SplitCase{"PRINT \"a:b", {{"PRINT \"a:b", 0}}, 0},
        SplitCase{"IF A THEN B: C ' d", {{"IF A THEN B: C ' d", 0}}, 0},
        SplitCase{"IF A THEN PRINT \"'\"", {{"IF A THEN PRINT \"'\"", 0}}, 0},
        SplitCase{"NEXT I ' J, K", {{"NEXT I ' J, K", 0}}, 0},
        SplitCase{"Go: X = 1: 5", {{"Go: X = 1: 5", 0}}, 0}),
    NameOf);

TEST(SplitStatements, LinesWithManyCutsAreCutAtEveryOneUnlessADigitFollowsTheLast) {
  // The cuts of a line are kept as they are found, a few at a time: lines
  // with about as many cuts as are kept at once, and more.
  for (const int count : {15, 16, 17, 18, 40}) {
    std::string line;
    std::vector<Piece> expected;
    for (int i = 0; i < count; ++i) {
      std::string statement = "A";
      statement += std::to_string(i);
      statement += "=1";
      if (i > 0) line += ':';
      line += statement;
      expected.push_back({statement, 0});
    }
    int16_t flag = 0;
    EXPECT_EQ(Split(line, flag), expected) << count << " statements";
    // A statement behind the last colon that begins with a digit keeps the
    // whole line together.
    line += ": 5";
    EXPECT_EQ(Split(line, flag), (std::vector<Piece>{{line, 0}})) << count << " statements";
  }
}

// Most lines are told by their first word and their first mark, and only
// the others are walked in full; a line that ends in a blank is always
// walked in full. Both ways cut every line alike (the blank at the end
// aside).
TEST(SplitStatements, LinesToldAtOnceAreCutAsLinesWalkedInFull) {
  const char* const lines[] = {
      "'", "' note: x", "REM a: b", "rem", "IF A THEN B: C", "if a then b 'c: d",
      "IF A THEN 'c", "IF X = 1 THEN'test", "ELSE IF c THEN", "else if c then d: e",
      "ELSE IF c THEN 'x", "END IF IF c THEN", "END IF IF THEN:L", "END IF REM:w",
      "ELSE REM:", "ELSE: X", "NEXT I, J", "next i: PRINT", "NEXT 'a, b", "CASE 9:",
      "CASE ELSE: BEEP", "Start:", "Start: FOR I = 1 TO 3:", "X = 1: Y = 2", "PRINT \"a:b\"",
      "PRINT \"a:b\": C", "X = 1 ' a: b", "CLS:", "A=1::B=2", "FORTUNE", "X = 1: 5",
  };
  for (const char* text : lines) {
    const std::string line = text;
    auto trimmed = [](std::vector<Piece> pieces) {
      for (Piece& piece : pieces) {
        while (!piece.text.empty() && piece.text.back() == ' ') piece.text.pop_back();
      }
      return pieces;
    };
    int16_t flag = 0;
    int16_t walked_flag = 0;
    EXPECT_EQ(trimmed(Split(line, flag)), trimmed(Split(line + "  ", walked_flag))) << line;
    EXPECT_EQ(flag, walked_flag) << line;
  }
}

TEST(SplitStatements, LeavesTheCommentFlagSetByEarlierLinesAlone) {
  // The reading loop clears the flag for every line; the splitter only sets it.
  int16_t flag = 1;
  EXPECT_EQ(Split("X = 1", flag), (std::vector<Piece>{{"X = 1", 1}}));
  EXPECT_EQ(flag, 1);
}

TEST(SplitStatements, LinesReadIntoOneStringAndSplitIntoOneTextComeOutAsAlone) {
  // The reading loop hands every line in the same string or chunk, and
  // every statement the splitter makes is made in the same text: neither
  // may carry a text over to the next line.
  const std::vector<std::string> lines = {
      "    PRINT \"a fairly long line, longer than the text made before\"",
      "  NEXT I, Jay, K",
      "X = 1: Y = 2",
      "  ' a comment",
      "CLS",
      "IF A THEN ' block",
      "  NEXT I, J",
      "",
      "Start: GOTO Start",
      "    Z = 3",
  };
  int16_t flag = 0;
  std::string made;
  RecordingSink sink(flag);
  std::string line;
  std::vector<Piece> expected;
  for (const std::string& text : lines) {
    int16_t alone_flag = 0;
    const std::vector<Piece> alone = Split(text, alone_flag);
    expected.insert(expected.end(), alone.begin(), alone.end());
    line.assign(text);
    flag = 0;
    SplitLine(line, flag, made, sink);
  }
  EXPECT_EQ(sink.pieces, expected);
}

TEST(SplitStatements, ALongLineWithManyColonsIsCutAtEveryOne) {
  std::string line;
  std::vector<Piece> expected;
  for (int i = 0; i < 2000; ++i) {
    std::string name = "A";
    name += std::to_string(i);
    line += name + "=\"::\":";
    expected.push_back({name + "=\"::\"", 0});
  }
  line += "END";
  expected.push_back({"END", 0});
  int16_t flag = 0;
  EXPECT_EQ(Split(line, flag), expected);
}

}  // namespace
}  // namespace strata
