#include "structure/block_classifier.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "support/case_names.h"

namespace strata {
namespace {

/// The name of a kind, for the failure messages.
const char* KindName(StatementKind kind) {
  switch (kind) {
    case StatementKind::kSingleLineIf:
      return "single-line IF";
    case StatementKind::kBlockIf:
      return "block IF";
    case StatementKind::kEndIf:
      return "END IF";
    case StatementKind::kElse:
      return "ELSE";
    case StatementKind::kSelectCase:
      return "SELECT CASE";
    case StatementKind::kCase:
      return "CASE";
    case StatementKind::kEndSelect:
      return "END SELECT";
    case StatementKind::kWhile:
      return "WHILE";
    case StatementKind::kWend:
      return "WEND";
    case StatementKind::kDo:
      return "DO";
    case StatementKind::kSub:
      return "SUB";
    case StatementKind::kFunction:
      return "FUNCTION";
    case StatementKind::kLoop:
      return "LOOP";
    case StatementKind::kFor:
      return "FOR";
    case StatementKind::kNext:
      return "NEXT";
    case StatementKind::kPlain:
      return "plain";
  }
  return "plain";
}

using K = StatementKind;

struct Row {
  const char* statement;
  K kind;
  int16_t clean_flag = 0;
  const char* previous_line = "";
};

void PrintTo(const Row& row, std::ostream* os) { *os << "[" << row.statement << "]"; }

class ClassifyTest : public ::testing::TestWithParam<Row> {};

TEST_P(ClassifyTest, GivesTheKindOfTheFirstRowThatMatches) {
  const Row& row = GetParam();
  EXPECT_STREQ(KindName(ClassifyStatement(row.statement, row.clean_flag, row.previous_line)),
               KindName(row.kind))
      << "statement: " << row.statement;
}

const Row kRows[] = {
    // IF: single-line unless it ends with THEN; the third character must be a blank.
    Row{"IF X THEN Y = 1", K::kSingleLineIf}, Row{"IF X GOTO 10", K::kSingleLineIf},
    Row{"if x then y", K::kSingleLineIf}, Row{"IF X THEN", K::kBlockIf},
    Row{"If a < b Then", K::kBlockIf}, Row{"IF(X)THEN", K::kBlockIf}, Row{"IFFY = 1", K::kPlain},
    Row{"END IF", K::kEndIf}, Row{"end if", K::kEndIf}, Row{"ENDIF", K::kPlain},
    Row{"END  IF", K::kPlain},
    // ELSE and ELSEIF, followed by a blank or alone.
    Row{"ELSE", K::kElse}, Row{"ELSE IF X THEN", K::kElse}, Row{"ELSEIF X THEN", K::kElse},
    Row{"ELSEIF", K::kElse}, Row{"ELSEWHERE = 1", K::kPlain},
    // SELECT CASE needs its single blank; CASE is told from a label by its colon.
    Row{"SELECT CASE K", K::kSelectCase}, Row{"SELECT  CASE X", K::kPlain},
    Row{"CASE 1", K::kCase}, Row{"CASE ELSE", K::kCase}, Row{"CASES = 2", K::kPlain},
    Row{"CASE1:", K::kPlain}, Row{"END SELECT", K::kEndSelect},
    // Loops.
    Row{"WHILE X < 3", K::kWhile}, Row{"WHILE", K::kWhile}, Row{"WHILES = 1", K::kPlain},
    Row{"WEND", K::kWend}, Row{"DO", K::kDo}, Row{"DO WHILE N% > 0", K::kDo},
    Row{"DOUBLE = 1", K::kPlain}, Row{"LOOP", K::kLoop}, Row{"LOOP UNTIL X", K::kLoop},
    Row{"LOOPS = 2", K::kPlain},
    // FOR in any letter case, unless its NEXT stands in the same statement.
    Row{"FOR I = 1 TO 3", K::kFor}, Row{"FORMAT:", K::kPlain}, Row{"for i = 1 to 3", K::kFor},
    Row{"For I = 1 To NPCT", K::kFor}, Row{"10 For I = 1 To 3", K::kFor},
    Row{"FOR I = 1 TO 3: NEXT I", K::kPlain}, Row{"FOR I = 1 TO 3: next i", K::kPlain},
    Row{"for i = 1 to 3: Next", K::kPlain}, Row{"FOR I = 1 TO NEXTVAL", K::kFor},
    Row{"FOR I = 1 TO LEN(\"NEXT \")", K::kFor}, Row{"FOR I = 1 TO 3 ' to NEXT", K::kFor},
    Row{"10 Next I", K::kNext},
    Row{"NEXT I", K::kNext}, Row{"next i", K::kNext}, Row{"NEXT", K::kNext},
    Row{"NEXTONE = 1", K::kPlain},
    // Procedures.
    Row{"SUB Show (N%)", K::kSub}, Row{"SUB Show STATIC", K::kSub}, Row{"SUB", K::kPlain},
    Row{"SUBTOTAL = 1", K::kPlain}, Row{"END SUB", K::kPlain},
    Row{"DECLARE SUB Show (N%)", K::kPlain}, Row{"FUNCTION Area (R)", K::kFunction},
    Row{"FUNCTION", K::kPlain}, Row{"EXIT FUNCTION", K::kPlain},
    // A FUNCTION right after a comment line is plain in the clean modes only.
    Row{"FUNCTION Area (R)", K::kFunction, 0, "' area of a circle"},
    Row{"FUNCTION Area (R)", K::kPlain, 1, "   ' area of a circle"},
    Row{"FUNCTION Area (R)", K::kFunction, 1, "REM area"},
    Row{"FUNCTION Area (R)", K::kFunction, 1, "X = 1 ' note"},
    // A block word counts only as a word of its own, also behind a line
    // number, and a block IF may have a comment behind its THEN.
    Row{"FORTUNE", K::kPlain}, Row{"FORMAT$ = \"x\"", K::kPlain},
    Row{"NEXT'comment", K::kNext}, Row{"9 NEXT", K::kNext}, Row{"9\tNEXT I", K::kNext},
    Row{"10 FOR I = 1 TO 3", K::kFor}, Row{"NEXTX = A(1, 2)", K::kPlain},
    Row{"WEND'x", K::kWend}, Row{"ELSE'x", K::kElse}, Row{"END IF 'x", K::kEndIf},
    Row{"END IFFY = 1", K::kPlain}, Row{"DO: X = 1", K::kDo}, Row{"100", K::kPlain},
    Row{"IF A THEN 'c", K::kBlockIf}, Row{"if a then\t", K::kBlockIf},
    Row{"IF A$ = \"x\" THEN ' it's", K::kBlockIf}, Row{"IF A THEN B ' or THEN", K::kSingleLineIf},
    Row{"IF A$ = \"THEN\" THEN B", K::kSingleLineIf}, Row{"20 IF A THEN B", K::kSingleLineIf},
    Row{"20 IF A THEN", K::kBlockIf}, Row{"10 SUB Show", K::kPlain},
    // Every block word in any letter case.
    Row{"Do", K::kDo}, Row{"loop Until x", K::kLoop}, Row{"While x", K::kWhile},
    Row{"wend", K::kWend}, Row{"Select Case k", K::kSelectCase}, Row{"select case k", K::kSelectCase},
    Row{"case 1", K::kCase}, Row{"Case Else", K::kCase}, Row{"End Select", K::kEndSelect},
    Row{"else", K::kElse}, Row{"Else\tx = 1", K::kElse}, Row{"ElseIf x Then", K::kElse},
    Row{"End If", K::kEndIf}, Row{"sub Show", K::kSub}, Row{"Function F (x)", K::kFunction},
    Row{"end sub", K::kPlain},
    // Anything else.
    Row{"PRINT \"IF X THEN\"", K::kPlain}, Row{"Loop1:", K::kPlain},
};

INSTANTIATE_TEST_SUITE_P(
    Rows, ClassifyTest, ::testing::ValuesIn(kRows),
    [](const ::testing::TestParamInfo<Row>& info) {
      return testing::CaseName(info.index, info.param.statement);
    });

// The layout takes a statement that begins with any other character for a
// plain one without asking the classifier.
TEST(ClassifierTest, EveryOtherKindBeginsWhereABlockStatementMayBegin) {
  for (const Row& row : kRows) {
    if (row.kind == K::kPlain) continue;
    EXPECT_TRUE(MayBeABlockStatement(row.statement)) << row.statement;
    std::string lower(row.statement);
    for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c | 0x20 : c);
    EXPECT_TRUE(MayBeABlockStatement(lower)) << lower;
  }
  for (const char c : std::string_view("ABGHJKMOPQRTUVXYZ_$ ")) {
    EXPECT_FALSE(MayBeABlockStatement(std::string{c, 'F'})) << c;
  }
}

// The layout takes a statement whose first two characters begin no block
// statement's keyword (and no line number) for a plain one without asking
// the classifier: whatever two characters stand in front of the rest of a
// statement of any kind, the classifier agrees.
TEST(ClassifierTest, AStatementNotTakenForABlockStatementIsPlain) {
  std::string characters = "\t";
  for (int c = ' '; c <= '~'; ++c) characters += static_cast<char>(c);
  characters += "\xC9\xE9";
  for (const Row& row : kRows) {
    const std::string_view statement = row.statement;
    if (row.kind != K::kPlain) {
      EXPECT_TRUE(MayBeABlockStatement(statement)) << statement;
    }
    if (statement.size() < 2) continue;
    for (const char first : characters) {
      for (const char second : characters) {
        std::string s{first, second};
        s.append(statement.substr(2));
        if (MayBeABlockStatement(s)) continue;
        EXPECT_STREQ(KindName(ClassifyStatement(s, row.clean_flag, row.previous_line)),
                     KindName(K::kPlain))
            << "statement: " << s;
      }
    }
  }
  EXPECT_FALSE(MayBeABlockStatement("Count% = 1"));
  EXPECT_FALSE(MayBeABlockStatement("D"));
  EXPECT_TRUE(MayBeABlockStatement("cALL X"));
  EXPECT_TRUE(MayBeABlockStatement("7"));
}

// The classifier and its quick looks at the first characters are made from
// the one list of block keywords: each keyword of it, in any letter case,
// begins a statement of its kind, and glued to a name it begins a plain one.
TEST(ClassifierTest, EveryKeywordOfTheListBeginsAStatementOfItsKind) {
  const auto in_case = [](std::string_view word, int variant) {
    std::string s(word);
    for (std::size_t i = 0; i < s.size(); ++i) {
      const bool small = variant == 1 || (variant == 2 && i > 0 && s[i - 1] != ' ');
      if (small && s[i] >= 'A' && s[i] <= 'Z') s[i] = static_cast<char>(s[i] - 'A' + 'a');
    }
    return s;
  };
  for (const BlockKeyword& keyword : kBlockKeywords) {
    const bool is_if = keyword.rule == KeywordRule::kIf;
    const K kind = is_if ? K::kBlockIf : keyword.kind;
    for (int variant = 0; variant < 3; ++variant) {
      const std::string word = in_case(keyword.word, variant);
      const std::string statement = word + (is_if ? " X THEN" : " X");
      EXPECT_TRUE(MayBeABlockStatement(statement)) << statement;
      EXPECT_STREQ(KindName(ClassifyStatement(statement, 0, "")), KindName(kind)) << statement;
      const std::string glued = word + "X = 1";
      EXPECT_STREQ(KindName(ClassifyStatement(glued, 0, "")), KindName(K::kPlain)) << glued;
    }
  }
}

}  // namespace
}  // namespace strata
