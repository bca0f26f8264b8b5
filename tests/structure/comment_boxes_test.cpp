/*
 * Lays short programs out through a LayoutHarness, mostly in the clean mode with comments, and
 * compares the resulting lines with an expected list built up in the same order. BoxPicture draws
 * the expected three-line boxes from the blanks, frame width, title and title position given to
 * it. Other tests call the position functions and BoxAllowed directly, which separates a wrong
 * rounding or a wrong decision from a wrong layout.
 */
#include "structure/comment_boxes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "program.h"
#include "listing/lead_line_state.h"
#include "support/layout_harness.h"
#include "support/screen_picture.h"

namespace strata::testing {
namespace {

using Lines = std::vector<std::string>;

// Adds to the end, so the calls must follow the order of the lines in the copy.
void Append(Lines& lines, const Lines& more) {
  lines.insert(lines.end(), more.begin(), more.end());
}

TEST(CommentBoxesTest, WorkedExampleInTheCleanCopyWithComments) {
  LayoutHarness run(LayoutMode::kCleanWithComments);
  // The frame loses five columns per level, 73, 68, 63, while its left edge moves five to the
  // right. DO gets no box because a comment line stands right before it.
  run.Lay({"Start:", "FOR I = 1 TO 3", "SELECT CASE I", "CASE 1", "BEEP", "END SELECT", "NEXT I",
           "' last loop", "DO", "LOOP"});
  Lines expected;
  Append(expected, BoxPicture(0, 5, 73, "COMMENT FOR LABEL", 28));
  expected.push_back("Start:");
  Append(expected, BoxPicture(5, 0, 73, "COMMENT FOR FOR STATEMENT", 24));
  expected.push_back("     FOR I = 1 TO 3");
  Append(expected, BoxPicture(10, 0, 68, "COMMENT FOR CASE STATEMENT", 21));
  expected.push_back("          SELECT CASE I");
  Append(expected, BoxPicture(15, 0, 63, "COMMENT FOR CASE STATEMENT", 18));
  Append(expected, {"          CASE 1", "               BEEP", "          END SELECT",
                    "     NEXT I", "' last loop", "     DO", "     LOOP"});
  const Lines lines = run.Lines();
  EXPECT_EQ(Joined(lines), Joined(expected));

  // Spelled out once: every box line ends at column 78.
  ASSERT_GE(lines.size(), 2u);
  // Five blanks, the apostrophe, the bar and 20 blanks make 27 columns, so the title starts in
  // column 28; 17 letters and 33 blanks later the right bar stands in column 78.
  EXPECT_EQ(lines[1], "     '║" + Blanks(20) + "COMMENT FOR LABEL" + Blanks(33) + "║");
  for (std::size_t i : {0u, 1u, 2u, 4u, 8u, 12u}) {
    // Measured in code page 437, where a box character is one byte; in UTF-8 it would count as
    // three.
    EXPECT_EQ(Utf8ToCp437(lines[i]).size(), 78u) << "line " << i;
  }
}

struct TitleRow {
  int frame_width;
  int title_length;
  int p;
};

// The rows agree with half the frame rounded down, less half the title with halves to even: 73 and
// 19 give 36 - 10 = 26, while 73 and 25 give 36 - 12 = 24. Halving the difference once would give
// 27 for the first. A title longer than its frame gives a negative position, as 23 and 24 do with
// 11 - 12 = -1.
TEST(CommentBoxesTest, TitlePositionsRoundHalvesToEven) {
  for (const TitleRow& row : {TitleRow{73, 24, 24}, TitleRow{73, 26, 23}, TitleRow{73, 22, 25},
                              TitleRow{73, 19, 26}, TitleRow{73, 25, 24}, TitleRow{68, 26, 21},
                              TitleRow{73, 17, 28}, TitleRow{28, 24, 2}, TitleRow{23, 24, -1}}) {
    EXPECT_EQ(CommentTitlePosition(row.frame_width, row.title_length), row.p)
        << row.frame_width << " " << row.title_length;
  }
  // Here the difference is halved and rounded once, unlike the comment titles above.
  EXPECT_EQ(ProcTitlePosition(78, 9), 34);   // 34.5 goes to 34
  EXPECT_EQ(ProcTitlePosition(78, 11), 34);  // 33.5 goes to 34
  EXPECT_EQ(ProcTitlePosition(78, 77), 0);   // 0.5 goes to 0
}

// One block opener and the box expected directly above it.
struct BoxRow {
  // Also becomes part of the test name, so it must hold letters, digits or underscores.
  const char* name;
  // Statements to lay first, for an opener that needs a surrounding block.
  Lines before;
  std::string statement;
  int outside;  // blanks ahead of the box line
  int frame_width;
  std::string title;
  int p;
};

// GoogleTest finds this by argument lookup and prints the name in place of the raw parameter.
void PrintTo(const BoxRow& c, std::ostream* os) { *os << c.name; }

class OutermostBoxTest : public ::testing::TestWithParam<BoxRow> {};

TEST_P(OutermostBoxTest, PlacesItsTitleAtTheTablePosition) {
  const BoxRow& row = GetParam();
  LayoutHarness run(LayoutMode::kCleanWithComments);
  run.Lay(row.before);
  run.LayOne(row.statement);
  Lines lines = run.Lines();
  // Three box lines and the statement; with fewer, the iterator arithmetic below would leave the
  // vector.
  ASSERT_GE(lines.size(), 4u);
  lines.resize(lines.size() - 1);  // the statement's own line
  // Taken from the end, so whatever the earlier statements produced does not matter.
  const Lines box(lines.end() - 3, lines.end());
  EXPECT_EQ(Joined(box), Joined(BoxPicture(row.outside, 0, row.frame_width, row.title, row.p)));
}

INSTANTIATE_TEST_SUITE_P(
    Table, OutermostBoxTest,
    ::testing::Values(BoxRow{"If", {}, "IF X THEN", 5, 73, "COMMENT FOR IF STATEMENT", 24},
                      BoxRow{
                          "Select", {}, "SELECT CASE X", 5, 73, "COMMENT FOR CASE STATEMENT", 23},
                      BoxRow{"While", {}, "WHILE X", 5, 73, "COMMENT FOR WHILE LOOP", 25},
                      BoxRow{"Do", {}, "DO", 5, 73, "COMMENT FOR DO LOOP", 26},
                      BoxRow{"For", {}, "FOR I = 1 TO 2", 5, 73, "COMMENT FOR FOR STATEMENT", 24},
                      // The CaseBox stands five columns right of the blanked lead line.
                      BoxRow{"Case",
                             {"SELECT CASE X", "X = 1"},
                             "CASE 1",
                             10,
                             68,
                             "COMMENT FOR CASE STATEMENT",
                             21}),
    [](const auto& info) { return std::string(info.param.name); });

// Boxes of every kind at every depth, down and back up twice: a box made
// once is emitted again later, and each one keeps its own title and width.
TEST(CommentBoxesTest, EveryDepthAndTitleGetsItsOwnBoxAgainAndAgain) {
  struct Block {
    const char* opener;
    const char* closer;
    std::string_view title;
  };
  const Block blocks[] = {{"FOR I = 1 TO 2", "NEXT", "COMMENT FOR FOR STATEMENT"},
                          {"DO", "LOOP", "COMMENT FOR DO LOOP"},
                          {"WHILE X", "WEND", "COMMENT FOR WHILE LOOP"},
                          {"IF X THEN", "END IF", "COMMENT FOR IF STATEMENT"}};
  constexpr int kDepth = 14;  // the narrowest frame is 8 wide
  LayoutHarness run(LayoutMode::kCleanWithComments);
  Lines statements;
  Lines expected;
  for (int pass = 0; pass < 2; ++pass) {
    for (int depth = 0; depth < kDepth; ++depth) {
      // The second pass shifts the choice by one, so every depth meets a different title than
      // before: depth 0 has FOR first and DO next.
      const Block& block = blocks[(depth + pass) % 4];
      const int lead = 5 * (depth + 1);
      // Depth 0 has 5 blanks and a frame of 73, depth 13 has 70 and 8. Deep frames can be narrower
      // than their titles: at depth 10 of the second pass the IF title of 24 meets a frame of 23,
      // so p is -1.
      const int frame_width = 78 - lead;
      int p = CommentTitlePosition(frame_width, static_cast<int>(block.title.size()));
      if (p == 1) p = 2;  // the title never covers the apostrophe
      Append(expected, BoxPicture(lead, 0, frame_width, block.title, p));
      expected.push_back(Blanks(lead) + block.opener);
      statements.push_back(block.opener);
    }
    // Closers run from the innermost block outwards, each in the column of its opener.
    for (int depth = kDepth - 1; depth >= 0; --depth) {
      const Block& block = blocks[(depth + pass) % 4];
      expected.push_back(Blanks(5 * (depth + 1)) + block.closer);
      statements.push_back(block.closer);
    }
  }
  // Both passes go through one harness, so the second meets whatever the first left behind.
  run.Lay(statements);
  EXPECT_EQ(Joined(run.Lines()), Joined(expected));
}

// A REM line is a comment line like an apostrophe line: no box after it.
TEST(CommentBoxesTest, NoBoxAfterACommentLineOrARemLine) {
  LayoutHarness run(LayoutMode::kCleanWithComments);
  run.Lay({"   ' loops", "DO", "REM inner", "WHILE X", "' a label", "Here:", "' an if",
           "IF X THEN Y = 1", "rem$ last", "WEND", "LOOP", "   Rem top", "FOR I = 1 TO 2", "NEXT"});
  // Outside any block a comment line keeps its own blanks; inside one it moves to the block's
  // column.
  Lines expected = {"   ' loops", "     DO", "          REM inner"};
  // The single-line IF is spread over three lines, and the comment ahead of it still keeps a box
  // away.
  Append(expected, {"          WHILE X", Blanks(15) + "' a label",
                    Blanks(15) + "Here:", Blanks(15) + "' an if", Blanks(15) + "IF X THEN",
                    Blanks(20) + "Y = 1", Blanks(15) + "END IF", Blanks(15) + "rem$ last",
                    Blanks(10) + "WEND", "     LOOP", "   Rem top", "     FOR I = 1 TO 2", "     NEXT"});
  EXPECT_EQ(Joined(run.Lines()), Joined(expected));
}

TEST(CommentBoxesTest, ProcBoxNeverReachesTheCleanCopy) {
  LayoutHarness run(LayoutMode::kCleanWithComments);
  run.Lay({"' shows", "SUB Show (N%)", "END SUB"});
  // SUB gets two empty lines ahead of it and no box, even in the mode that inserts comments.
  EXPECT_EQ(Joined(run.Lines()), Joined({"' shows", "", "", "SUB Show (N%)", "END SUB"}));
}

TEST(CommentBoxesTest, NoCommentBoxesInTheListing) {
  LayoutHarness run(LayoutMode::kPrint);
  run.Lay({"Start:", "DO", "SELECT CASE X", "CASE 1", "END SELECT", "LOOP"});
  // Six statements give six lines, so the count alone would betray a box.
  EXPECT_EQ(run.Lines().size(), 6u);
}

TEST(CommentBoxesTest, BoxAllowedLooksAtTheFirstCharacterAfterBlanks) {
  LayoutHarness run(LayoutMode::kCleanWithComments);
  Program& program = run.program;
  // REM counts only as a whole word, and the skipping stops at a tab.
  for (const char* previous : {"", "X = 1", "REMARK = 1", "  \t' tab first", "X = 1 ' note"}) {
    program.PreviousLine = previous;
    EXPECT_TRUE(BoxAllowed(run.rig.run().layout)) << previous;
  }
  // REM counts in any letter case and also with a $ behind it.
  for (const char* previous : {"'", "     ' note", "'\xC9\xCD", "REM x", "  rem", "REM$"}) {
    program.PreviousLine = previous;
    EXPECT_FALSE(BoxAllowed(run.rig.run().layout)) << previous;
  }
  program.PreviousLine = "";
  // An empty previous line was allowed above, so the flag alone makes the difference here.
  program.modes.CommentFlag = 0;
  EXPECT_FALSE(BoxAllowed(run.rig.run().layout));
}

}  // namespace
}  // namespace strata::testing
