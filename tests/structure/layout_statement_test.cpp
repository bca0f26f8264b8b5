/*
 * Checks how BASIC statements handed over one at a time come out as lines: the block rails of the
 * printed listing, the plain indents of the clean copies, the procedure boxes and the index of
 * names with their pages. A test builds a LayoutHarness for one mode, feeds it statements through
 * Lay or LayOne, then reads back the lines, the lead line and the recorded names. Open blocks,
 * page position and index build up inside the harness, so the order of the statements matters and
 * a fresh state needs a new harness. Two parameterized suites repeat their cases with the
 * statement alone and within a longer source line, and the handing has to be set before the first
 * statement is laid.
 */
#include "structure/layout_statement.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <tuple>
#include <vector>

#include "console/text_rules.h"
#include "program.h"
#include "support/layout_harness.h"
#include "support/screen_picture.h"

namespace strata::testing {
namespace {

using Lines = std::vector<std::string>;

// Both worked-example tests share these 18 statements. The blocks are balanced, so the lead line
// must be empty at the end. The listing makes 23 lines of them (two empty lines and a three-line
// box come with the SUB), the clean copy without comments 20.
const Lines kWorkedExample = {
    "Start:",    "FOR I = 1 TO 3", "IF I = 2 THEN",   "PRINT \"two\"", "ELSE", "PRINT I",
    "END IF",    "NEXT I",         "SELECT CASE K",   "CASE 1",        "BEEP", "END SELECT",
    "   ' done", "SUB Show (N%)",  "DO WHILE N% > 0", "N% = N% - 1",   "LOOP", "END SUB",
};

// The bar takes several bytes in UTF-8, so the string is built by appending a text and not with
// the count-and-character constructor. Apostrophe, corner, 75 bars and corner make 78 columns,
// which fits only a box with an empty lead line.
const std::string kRule75 = [] {
  std::string rule;
  for (int i = 0; i < 75; ++i) rule += "═";
  return rule;
}();

// An opener or branch carries its marker in the five columns of its own level, while a body line
// gets the rails of the open blocks plus five blanks. PRINT "two" stands in two blocks, so its
// text starts after 2 * 5 + 5 = 15 columns.
TEST(LayoutStatementTest, WorkedExampleInTheListing) {
  LayoutHarness run(LayoutMode::kPrint);
  run.Lay(kWorkedExample);
  const Lines expected = {
      "Start:",
      "╔═══>FOR I = 1 TO 3",
      "║    ╔═══>IF I = 2 THEN",
      "║    ║         PRINT \"two\"",
      "║    ╠═══>ELSE",
      "║    ║         PRINT I",
      "║    ╚═══>END IF",
      "╚═══>NEXT I",
      "╔═══>SELECT CASE K",
      "╠═══>CASE 1",
      "║         BEEP",
      "╚═══>END SELECT",
      "   ' done",
      "",
      "",
      "SUB Show (N%)",
      "'╔" + kRule75 + "╗",
      "'║" + Blanks(31) + "SUB Show " + Blanks(35) + "║",
      "'╚" + kRule75 + "╝",
      "╔═══>DO WHILE N% > 0",
      "║         N% = N% - 1",
      "╚═══>LOOP",
      "END SUB",
  };
  EXPECT_EQ(Joined(run.Lines()), Joined(expected));
  // Both lead lines have to shrink back: one left over would put a rail in front of the next
  // statement.
  EXPECT_EQ(run.LeadLine(), "");
  EXPECT_EQ(run.listing().structure.OldLeadLine, "");

  const auto& entries = run.listing().names.Entries();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].IndexType, "LABEL");
  // A label is indexed with its colon. A procedure name stops right before the parenthesis, so the
  // blank in "Show (N%)" stays part of the name.
  EXPECT_EQ(entries[0].IndexName, "Start:");
  EXPECT_EQ(entries[1].IndexType, "SUBROUTINE");
  EXPECT_EQ(entries[1].IndexName, "Show ");
  EXPECT_EQ(entries[1].IndexPage, 1);
}

// Here openers, branches and closers are indented too: five blanks for the outermost block, ten
// for the one inside it. Body lines stand five further in, so PRINT "two" gets 15 blanks, the same
// column as in the listing. Label, comment, SUB and END SUB keep to the margin.
TEST(LayoutStatementTest, WorkedExampleInTheCleanCopyWithoutComments) {
  LayoutHarness run(LayoutMode::kCleanWithoutComments);
  run.Lay(kWorkedExample);
  const Lines expected = {
      "Start:",
      "     FOR I = 1 TO 3",
      "          IF I = 2 THEN",
      "               PRINT \"two\"",
      "          ELSE",
      "               PRINT I",
      "          END IF",
      "     NEXT I",
      "     SELECT CASE K",
      "     CASE 1",
      "          BEEP",
      "     END SELECT",
      "   ' done",
      "",
      "",
      "SUB Show (N%)",
      "     DO WHILE N% > 0",
      "          N% = N% - 1",
      "     LOOP",
      "END SUB",
  };
  EXPECT_EQ(Joined(run.Lines()), Joined(expected));
  // The clean jobs list no index, so they keep none.
  EXPECT_TRUE(run.listing().names.empty());
}

// Two open blocks, FOR and SELECT, give two units of five columns. The branch marker of CASE
// belongs to its own line and must be gone from the lead line afterwards, or PRINT 1 would repeat
// it.
TEST(LayoutStatementTest, LeadLineBetweenStatementsHasContinueMarkersOnly) {
  LayoutHarness run(LayoutMode::kPrint);
  run.Lay({"FOR I = 1 TO 3", "SELECT CASE I", "CASE 1"});
  // CASE adds no level of its own.
  EXPECT_EQ(run.LeadLine(), "║    ║    ");
  EXPECT_EQ(run.listing().structure.OldLeadLine, run.listing().structure.LeadLine);
  run.LayOne("PRINT 1");
  EXPECT_EQ(run.Lines().back(), "║    ║         PRINT 1");
}

// One statement whose blanks, controls or first letters could mislead the layout. The statements
// in before only open the blocks it stands in; their lines are not compared.
struct PlainCase {
  const char* name;
  Lines before;  // laid out first
  std::string statement;
  std::string line;  // the last line out
};

// GoogleTest finds this overload through the namespace of PlainCase, so it has to stay beside the
// type. Failure messages then show the case name and not a dump of bytes.
void PrintTo(const PlainCase& c, std::ostream* os) { *os << c.name; }

class PlainStatementTest : public ::testing::TestWithParam<std::tuple<PlainCase, Handing>> {};

TEST_P(PlainStatementTest, IsIndentedByWhereItStands) {
  const PlainCase& c = std::get<0>(GetParam());
  LayoutHarness run(LayoutMode::kPrint);
  run.handing = std::get<1>(GetParam());
  run.Lay(c.before);
  run.LayOne(c.statement);
  const Lines lines = run.Lines();
  // Calling back() on an empty vector is undefined, so this must stop the test. Even an empty
  // statement is expected to put out a line.
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), c.line);
}

// Combine runs each case under both handings. The cases pin down what is trimmed: blanks around a
// statement go, but those behind an unclosed quote stay, since they belong to the string. Outside
// a block a comment with six blanks in front keeps them while a single blank is dropped; inside a
// block it gets five blanks however far it was indented.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlainStatementTest,
    ::testing::Combine(::testing::Values(
        PlainCase{"EmptyOutside", {}, "", ""},
        PlainCase{"BlanksAndControlsOutside", {}, "  \t \x0c  ", ""},
        PlainCase{"EmptyInside", {"DO"}, "   ", "║         "},
        PlainCase{"CommentKeepsItsBlanksOutside", {}, "      ' note", "      ' note"},
        PlainCase{"CommentWithOneBlankLosesIt", {}, " ' note", "' note"},
        PlainCase{"CommentInsideGetsFiveBlanks", {"DO"}, "' note", "║         ' note"},
        // A comment that came indented gets five blanks inside a block too.
        PlainCase{
            "IndentedCommentInside", {"DO", "DO"}, "            ' note", "║    ║         ' note"},
        PlainCase{"TabAtTheStartIsDropped", {}, "\tBEEP", "BEEP"},
        PlainCase{"FormFeedAndBlanksAreDropped", {"DO"}, "\x0c  \t BEEP  ", "║         BEEP"},
        // Fewer or more than five characters in front, and controls among them.
        PlainCase{"FewBlanksInside", {"DO"}, "  BEEP", "║         BEEP"},
        PlainCase{"ControlsAmongManyBlanksInside", {"DO"}, "  \x0c    \t  BEEP", "║         BEEP"},
        PlainCase{"FiveBlanksInside", {"DO"}, "     BEEP", "║         BEEP"},
        PlainCase{"ManyBlanksInside", {"DO"}, "            BEEP   ", "║         BEEP"},
        PlainCase{"ManyBlanksOutside", {}, "            BEEP   ", "BEEP"},
        // Told plain by the classifier, not by its first letter.
        PlainCase{"CallInside", {"DO"}, "  CALL Show(1)  ", "║         CALL Show(1)"},
        PlainCase{"LineNumberInside", {"DO"}, "10 BEEP", "║         10 BEEP"},
        // A colon at the end with a blank before it makes no label.
        PlainCase{"ColonAtTheEndInside", {"DO"}, "  PRINT X:", "║         PRINT X:"},
        PlainCase{"OpenStringKeepsItsBlanksInside", {"DO"}, "  PRINT \"a  ", "║         PRINT \"a  "},
        PlainCase{"EscapeStays",
                  {},
                  "\x1b"
                  "BEEP",
                  Cp437ToUtf8("\x1b"
                              "BEEP")},
        PlainCase{"ControlHidesAComment", {}, "\t   ' note", "' note"},
        PlainCase{
            "ForWithItsNextKeptWhole", {}, "FOR I = 1 TO 3: NEXT I", "FOR I = 1 TO 3: NEXT I"},
        PlainCase{"SelectWithTwoBlanks", {}, "SELECT  CASE X", "SELECT  CASE X"},
        PlainCase{"Double", {"DO"}, "DOUBLE = 1", "║         DOUBLE = 1"},
        PlainCase{"Loops", {}, "LOOPS = 2", "LOOPS = 2"},
        PlainCase{"EndSubInsideBlock", {"DO"}, "END SUB", "║         END SUB"},
        // The buffer the lines are made in holds fewer characters than
        // the statement with its blanks: it grows.
        PlainCase{"LongerThanTheBufferInside", {"DO"}, "X = 123456789", "║         X = 123456789"},
        PlainCase{"FewBlanksLongerThanTheBufferInside",
                  {"DO"},
                  "  Total = 123456789",
                  "║         Total = 123456789"}),
                       ::testing::Values(Handing::kAlone, Handing::kInALine)),
    [](const auto& info) {
      // GoogleTest needs unique test names made of letters and digits, so the handing is added to
      // tell the two runs of a case apart.
      return std::string(std::get<0>(info.param).name) +
             (std::get<1>(info.param) == Handing::kAlone ? "Alone" : "InALine");
    });

// Traced through: the first next closes the FOR inside DO, the first LOOP closes FOR J, the second
// closes DO. The last next finds no open block, so it is listed as a plain line and the lead line
// stays empty. Its capitals come from the keyword emphasis of the listing, which is on here.
TEST(LayoutStatementTest, ClosersAndOpenersMatchByPositionNotByKind) {
  LayoutHarness run(LayoutMode::kPrint);
  // next in lower case closes the innermost block, and LOOP closes a FOR.
  run.Lay({"DO", "FOR I = 1 TO 3", "next i", "FOR J = 1 TO 2", "LOOP", "LOOP", "next i", "X = 1"});
  const Lines expected = {
      "╔═══>DO",          "║    ╔═══>FOR I = 1 TO 3",
      "║    ╚═══>NEXT i", "║    ╔═══>FOR J = 1 TO 2",
      "║    ╚═══>LOOP",   "╚═══>LOOP",
      "NEXT i",           "X = 1",
  };
  EXPECT_EQ(Joined(run.Lines()), Joined(expected));
  EXPECT_EQ(run.LeadLine(), "");
}

// Block words open, branch and close in any letter case, also behind a
// line number, and the statements keep their letters.
TEST(LayoutStatementTest, BlockWordsInAnyLetterCase) {
  // The tab behind Else ends the word just as a blank would, so that line is still a branch
  // although a statement follows it.
  const Lines statements = {"10 For I = 1 To 3", "do",          "Select Case k", "case 1",
                            "End Select",        "loop",        "while x",       "if x then",
                            "Else\tx = 1",       "end If",      "Wend",          "10 Next I",
                            "for i = 1 to 2",    "next i"};
  // With false the listing leaves keywords as they were written; with emphasis on, "next i" would
  // come out as "NEXT i".
  LayoutHarness listing(LayoutMode::kPrint, false);
  listing.Lay(statements);
  const Lines listed = {
      "╔═══>10 For I = 1 To 3",
      "║    ╔═══>do",
      "║    ║    ╔═══>Select Case k",
      "║    ║    ╠═══>case 1",
      "║    ║    ╚═══>End Select",
      "║    ╚═══>loop",
      "║    ╔═══>while x",
      "║    ║    ╔═══>if x then",
      "║    ║    ╠═══>Else" + Cp437ToUtf8("\t") + "x = 1",
      "║    ║    ╚═══>end If",
      "║    ╚═══>Wend",
      "╚═══>10 Next I",
      "╔═══>for i = 1 to 2",
      "╚═══>next i",
  };
  EXPECT_EQ(Joined(listing.Lines()), Joined(listed));
  // The same statements again, since the clean copy draws no markers and shows the recognized
  // blocks by indent alone. The innermost blocks are three deep, so their openers stand behind 15
  // blanks.
  LayoutHarness copy(LayoutMode::kCleanWithoutComments);
  copy.Lay(statements);
  const Lines copied = {
      "     10 For I = 1 To 3", "          do",      "               Select Case k",
      "               case 1", "               End Select", "          loop",
      "          while x",      "               if x then", "               Else" + Cp437ToUtf8("\t") + "x = 1",
      "               end If", "          Wend",    "     10 Next I",
      "     for i = 1 to 2",    "     next i",
  };
  EXPECT_EQ(Joined(copy.Lines()), Joined(copied));
}

// The closer has 79 characters, 84 with its marker, and is split over two lines. The block must be
// closed once for the statement, not once for each piece: X = 1 at the margin and the empty lead
// line show that it was.
TEST(LayoutStatementTest, CloserCutIntoPiecesStillClosesItsBlock) {
  LayoutHarness run(LayoutMode::kPrint);
  const std::string closer =
      "LOOP UNTIL A = 1 OR B = 2 OR C = 3 OR D = 4 OR E = 5 OR F = 6 OR G = 7 OR H = 8";
  run.Lay({"DO", closer, "X = 1"});
  const Lines lines = run.Lines();
  // Four lines are one for DO, two pieces of the closer and one for X = 1. The check has to be
  // fatal because the lines are indexed below.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_TRUE(lines[1].starts_with("╚═══>LOOP UNTIL") && lines[1].ends_with(" //")) << lines[1];
  // The close marker shows on the first piece only.
  EXPECT_TRUE(lines[2].starts_with(Blanks(15) + "//")) << lines[2];
  EXPECT_EQ(lines[3], "X = 1");
  EXPECT_EQ(run.LeadLine(), "");
}

// One END IF closes the whole chain. If ELSE IF in two words opened a level, the END IF would
// close only that one and a rail would remain. This holds for block IFs; in a single-line IF that
// is expanded, an IF behind ELSE becomes a block of its own.
TEST(LayoutStatementTest, ElseAndElseIfAreBranchesNotOpeners) {
  LayoutHarness run(LayoutMode::kPrint);
  run.Lay({"IF A THEN", "X = 1", "ELSEIF B THEN", "X = 2", "ELSE IF C THEN", "X = 3", "END IF"});
  const Lines expected = {
      "╔═══>IF A THEN",      "║         X = 1", "╠═══>ELSEIF B THEN", "║         X = 2",
      "╠═══>ELSE IF C THEN", "║         X = 3", "╚═══>END IF",
  };
  EXPECT_EQ(Joined(run.Lines()), Joined(expected));
}

// Nine statements give four names. CLS: counts as a label although CLS is also a BASIC statement,
// and CASE1: is not taken for a branch. The NEXT at the end is the probe for FORMAT: had that
// opened a block, NEXT would carry a closing marker.
TEST(LayoutStatementTest, LabelsAreRecordedAndListedAsPlainStatements) {
  LayoutHarness run(LayoutMode::kPrint);
  // A colon in a string or in a remark makes no label.
  run.Lay({"DO", "Loop1:", "CLS:", "CASE1:", "X$=\"a:", "BEEP':", "LOOP", "FORMAT:", "NEXT"});
  const Lines expected = {
      "╔═══>DO",
      "║         Loop1:",
      "║         CLS:",
      "║         CASE1:",
      "║         X$=\"a:",
      "║         BEEP':",
      "╚═══>LOOP",
      // A label that starts with the letters FOR opens no block.
      "FORMAT:",
      "NEXT",
  };
  EXPECT_EQ(Joined(run.Lines()), Joined(expected));
  const auto& entries = run.listing().names.Entries();
  ASSERT_EQ(entries.size(), 4u);
  for (const auto& entry : entries) EXPECT_EQ(entry.IndexType, "LABEL");
  EXPECT_EQ(entries[0].IndexName, "Loop1:");
  EXPECT_EQ(entries[1].IndexName, "CLS:");
  EXPECT_EQ(entries[2].IndexName, "CASE1:");
  EXPECT_EQ(entries[3].IndexName, "FORMAT:");
}

// Each procedure takes six lines: two empty ones, the heading and a three-line box. Three of them
// make 18, with the headings at indexes 2, 8 and 14 and the titles two lines further down.
TEST(LayoutStatementTest, ProcedureHeadingsAndIndexNames) {
  LayoutHarness run(LayoutMode::kPrint);
  run.Lay({"SUB Show STATIC", "FUNCTION Area# (R AS DOUBLE) STATIC", "SUB   Far(X)"});
  const Lines lines = run.Lines();
  ASSERT_EQ(lines.size(), 18u);
  EXPECT_EQ(lines[2], "SUB Show STATIC");
  // The blanks left of the title are three fewer than the rounded half of the free width, and a
  // half goes to the even number: 31.5 becomes 32 and leaves 29 here, while 34.5 for "SUB Show "
  // in the worked example becomes 34 and leaves 31.
  EXPECT_EQ(lines[4], "'║" + Blanks(29) + "SUB Show STATIC" + Blanks(31) + "║");
  // "FUNCTION Area# " is 15 characters: (78 - 15) / 2 = 31.5 goes to 32.
  EXPECT_EQ(lines[10], "'║" + Blanks(29) + "FUNCTION Area# " + Blanks(31) + "║");
  EXPECT_EQ(lines[14], "SUB   Far(X)");
  EXPECT_EQ(lines[15], "'╔" + kRule75 + "╗");
  const auto& entries = run.listing().names.Entries();
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].IndexType, "SUBROUTINE");
  // Without a parenthesis the rest of the heading is the name, STATIC included. With one, the name
  // ends before it, and the extra blanks between SUB and Far are skipped.
  EXPECT_EQ(entries[0].IndexName, "Show STATIC");
  EXPECT_EQ(entries[1].IndexType, "FUNCTION");
  EXPECT_EQ(entries[1].IndexName, "Area# ");
  EXPECT_EQ(entries[2].IndexName, "Far");
}

// The rail of the open DO also runs through the empty lines and the box. SUB opens no level
// itself, so the lead line is the same afterwards.
TEST(LayoutStatementTest, ProcedureInsideABlockKeepsTheLeadLine) {
  LayoutHarness run(LayoutMode::kPrint);
  run.Lay({"DO", "SUB A"});
  const Lines lines = run.Lines();
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[1], "║    ");
  EXPECT_EQ(lines[3], "║    SUB A");
  // The box is 78 - 5 wide behind the lead line.
  EXPECT_EQ(lines[5], "║    '║" + Blanks(31) + "SUB A" + Blanks(34) + "║");
  EXPECT_EQ(run.LeadLine(), "║    ");
}

// In the clean modes a FUNCTION right behind a comment line gets neither the two empty lines nor a
// box. The SUB of the worked example also follows a comment and still gets its empty lines, so the
// two words must not be treated alike. The listing makes no such exception.
TEST(LayoutStatementTest, FunctionAfterACommentLineIsPlainInTheCleanModes) {
  for (LayoutMode mode : {LayoutMode::kCleanWithoutComments, LayoutMode::kCleanWithComments}) {
    LayoutHarness run(mode);
    run.Lay({"' area of a circle", "FUNCTION Area (R)", "END FUNCTION"});
    EXPECT_EQ(Joined(run.Lines()),
              Joined({"' area of a circle", "FUNCTION Area (R)", "END FUNCTION"}));
    EXPECT_TRUE(run.listing().names.Entries().empty());
  }
  LayoutHarness listing(LayoutMode::kPrint);
  listing.Lay({"' area of a circle", "FUNCTION Area (R)"});
  EXPECT_EQ(listing.Lines().size(), 7u);  // comment, two empty lines, FUNCTION, box
  ASSERT_EQ(listing.listing().names.Entries().size(), 1u);
  EXPECT_EQ(listing.listing().names.Entries()[0].IndexName, "Area ");
}

// 57 plain statements fill the first page up to the line that starts a new one.
Lines FirstPage() { return Lines(57, "X = 1"); }

// A name is indexed with the page its line is printed on, also when that
// line is the first of a page.
TEST(LayoutStatementTest, LabelOnTheFirstLineOfAPageIsRecordedWithThatPage) {
  // The 57 lines leave page 1 full, so the label is the statement that brings on page 2. The page
  // counter already stands at 3 once that line is out; a name recorded with the counter's value at
  // that point would be one page too high.
  LayoutHarness run(LayoutMode::kPrint);
  run.Lay(FirstPage());
  run.LayOne("Loop1:");
  ASSERT_EQ(run.listing().names.Entries().size(), 1u);
  EXPECT_EQ(run.listing().names.Entries()[0].IndexPage, 2);
  EXPECT_EQ(run.listing().emitting.PageNumber, 3);  // the label's line is on page 2
}

TEST(LayoutStatementTest, NamesOnTheFilesFirstLineAreOnPageOne) {
  // Each form needs its own harness, since only the first statement of a run meets a listing in
  // which nothing has been printed yet.
  for (const char* first : {"Start:", "SUB Show", "FUNCTION Area (R)"}) {
    LayoutHarness run(LayoutMode::kPrint);
    run.LayOne(first);
    ASSERT_EQ(run.listing().names.Entries().size(), 1u) << first;
    EXPECT_EQ(run.listing().names.Entries()[0].IndexPage, 1) << first;
  }
}

// Unlike a label, a SUB brings empty lines and a box along with its own line. The page recorded
// must still be that of the SUB line.
TEST(LayoutStatementTest, ProcedureIsRecordedWithThePageOfItsLine) {
  LayoutHarness run(LayoutMode::kPrint);
  run.Lay(FirstPage());
  run.LayOne("SUB Show");
  ASSERT_EQ(run.listing().names.Entries().size(), 1u);
  EXPECT_EQ(run.listing().names.Entries()[0].IndexPage, 2);
}

// The reading loop hands most statements where they stand in the source
// line, with other statements right before and after them: what comes out
// is what comes of the same statement handed as a text of its own.
struct HandingCase {
  const char* name;
  // Laid in order in a single run, so a block opened by one statement is still open for those
  // after it.
  Lines statements;
};

void PrintTo(const HandingCase& c, std::ostream* os) { *os << c.name; }

// A plain statement of the length given.
std::string StatementOfLength(std::size_t length) { return "X = " + std::string(length - 4, '1'); }

class HandingTest : public ::testing::TestWithParam<std::tuple<HandingCase, LayoutMode>> {};

TEST_P(HandingTest, InALineAsAlone) {
  const auto& [c, mode] = GetParam();
  // Each call lays the statements into a harness of its own, so the two handings share no state.
  auto lay = [&](Handing handing) {
    LayoutHarness run(mode);
    run.handing = handing;
    run.Lay(c.statements);
    Lines names;
    for (const auto& entry : run.listing().names.Entries()) {
      // The index fields are copied into strings because the harness is gone when the lambda
      // returns; for the same reason the tuple holds copies of the lead lines.
      names.push_back(std::string(entry.IndexType) + " " + std::string(entry.IndexName) + " " +
                      std::to_string(entry.IndexPage));
    }
    const std::string lead = run.LeadLine();
    const std::string old_lead = run.listing().structure.OldLeadLine;
    return std::tuple{Joined(run.Lines()), lead, old_lead, names};
  };
  // Only equality of the two handings is tested, so a mistake common to both passes here. The
  // tests with written-out lines cover what the result should look like.
  EXPECT_EQ(lay(Handing::kInALine), lay(Handing::kAlone));
}

// The last case works at the limit. Five blanks plus kMaxTextLength - 5 characters fill a text
// exactly; the next statement, stripped of its two blanks, has kMaxTextLength - 4 and would be one
// over with its five. The one after LOOP stands outside the block and has the full length without
// any indent.
INSTANTIATE_TEST_SUITE_P(
    Cases, HandingTest,
    ::testing::Combine(
        ::testing::Values(
            HandingCase{"WorkedExample", kWorkedExample},
            HandingCase{"BlanksAround",
                        {"   DO   ", "  X = 1  ", "        Y = 2", "     Z = 3", "DO",
                         "    PRINT \"a  ", "LOOP   ", "  LOOP", "   W = 4   "}},
            HandingCase{"SingleLineIfs",
                        {"IF A THEN B = 1 ELSE B = 2", "DO", "  IF A THEN PRINT 1: PRINT 2  ",
                         "IF X GOTO 10", "   IF A THEN FOR I = 1 TO 2: NEXT", "LOOP"}},
            HandingCase{"CommentsLabelsProcedures",
                        {"   ' note", "DO", "  ' inside", "Here:", "SUB Show (N%)", "REM x",
                         "LOOP", "FUNCTION F (X)", "\tBEEP", "\x0c  BEEP", "  ", ""}},
            // Block words in any letter case, labels and what is no label,
            // lone apostrophes and an empty statement inside a block.
            HandingCase{"CaseLabelsAndColons",
                        {"Select Case K", "  case 9", "", "Start:", "  GOSUB\tX:", "X$=\"a:",
                         "for i = 1 to 3", "   '", "  Next i", "'", "End Select"}},
            // Five blanks ahead of the longest statement make a text too long.
            HandingCase{"AtTheLengthOfAText",
                        {"DO", StatementOfLength(kMaxTextLength - 5),
                         "  " + StatementOfLength(kMaxTextLength - 4), "LOOP",
                         StatementOfLength(kMaxTextLength)}}),
        ::testing::Values(LayoutMode::kPrint, LayoutMode::kCleanWithComments,
                          LayoutMode::kCleanWithoutComments)),
    [](const auto& info) {
      // The mode goes into the name as a number, which keeps the three runs of a case apart.
      return std::string(std::get<0>(info.param).name) + "Mode" +
             std::to_string(static_cast<int>(std::get<1>(info.param)));
    });

}  // namespace
}  // namespace strata::testing
