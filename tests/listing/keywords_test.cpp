#include "listing/keywords.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "listing_fixture.h"

namespace strata::testing {
namespace {

struct PieceCase {
  const char* name;
  std::string piece;
  std::string printed;  // the rebuilt piece: printer bytes, or the copy in clean mode
  int16_t continuation = 0;
  int16_t clean = 0;
  int16_t comment_line = 0;
  QuoteState quote_before = QuoteState::kCode;
};

void PrintTo(const PieceCase& c, std::ostream* os) { *os << c.name; }

std::string Em(const std::string& word) { return kOn + word + kOff; }

const PieceCase kPieces[] = {
    {"statement", "print x", Em("PRINT") + " x"},
    {"clean mode keeps the text", "print x", "print x", 0, 1},
    {"keyword with a dollar sign", "x$ = CHR$(27)", "x$ = " + Em("CHR$") + "(27)"},
    {"hash ends a word", "PRINT#1, a", Em("PRINT") + "#1, a"},
    {"literal is not scanned", "PRINT \"END IF\" ; x", Em("PRINT") + " \"END IF\" ; x"},
    {"scan resumes after a literal", "a$ = \"if\" + str$(b)",
     "a$ = \"if\" + " + Em("STR$") + "(b)"},
    {"comment quote stops the scan", "a = 1 'print it", "a = 1 'print it"},
    {"single quote inside a literal ends its protection", "PRINT \"don't stop\"",
     Em("PRINT") + " \"don't " + Em("STOP") + "\""},
    {"a second single quote ends a comment", "x 'if' if", "x 'if' " + Em("IF")},
    {"REM does not stop the scan", "REM print it", Em("REM") + " " + Em("PRINT") + " it"},
    {"pending word flushed before the quote", "GOTO 10'again", Em("GOTO") + " 10'again"},
    {"label alone on its line", "Start:", Em("Start:")},
    {"label in clean mode", "Start:", "Start:", 0, 1},
    {"label with a statement is scanned", "Start: print", "Start: " + Em("PRINT")},
    {"underscore and bracket are word characters", "IF_THEN = ON[1", "IF_THEN = ON[1"},
    {"box character ends a word", Cp("END║IF"), Em("END") + Cp("║") + Em("IF")},
    {"brace and high bytes end a word",
     "PRINT{x}\xB0"
     "end",
     Em("PRINT") + "{x}\xB0" + Em("END")},
    {"mixed case upper-cased", "Line Input #1, a$", Em("LINE") + " " + Em("INPUT") + " #1, a$"},
    {"string and string$ apart", "string$(3) string", Em("STRING$") + "(3) " + Em("STRING")},
    {"raw line drops the star and the outer blanks", "  *  raw print  ", "  raw print"},
    {"raw line in clean mode", "*print", "print", 0, 1},
    {"raw continuation is not indented", "*print ", "print", 1},
    {"comment line passes unchanged", "  ' print it  ", "  ' print it  "},
    {"comment continuation is not indented", "'print", "'print", 1},
    {"continuation piece indented and scanned", "//rest print", kIndent + "//rest " + Em("PRINT"),
     1},
    {"cut comment line indented but not scanned", "//print it", kIndent + "//print it", 1, 0, 1},
    {"whole-line comment flag stops the scan", "print it", "print it", 0, 0, 1},
    {"literal from the previous piece goes on", "//print\" print",
     kIndent + "//print\" " + Em("PRINT"), 1, 0, 0, QuoteState::kString},
    {"first piece starts outside any literal", "print", Em("PRINT"), 0, 0, 0, QuoteState::kString},
    {"empty piece", "", ""},
    {"blanks only", "   ", "   "},
    {"lone star", "*", ""},
};

std::string CaseName(const ::testing::TestParamInfo<PieceCase>& info) {
  std::string name;
  for (const char* p = info.param.name; *p; ++p) {
    name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  }
  return name;
}

class KeywordsTest : public ::testing::TestWithParam<PieceCase> {
 protected:
  KeywordsTest() { FillKeywordTable(keywords); }
  KeywordTable keywords;
};

TEST_P(KeywordsTest, RebuildsThePieceForThePrinter) {
  const PieceCase& c = GetParam();
  HighlightedPiece result;
  const PieceModes modes{.clean = c.clean == 1,
                         .continuation = c.continuation == 1,
                         .comment_line = c.comment_line == 1};
  KEYWORDS(keywords, c.piece, modes, c.quote_before, result);
  EXPECT_EQ(result.text, c.printed);
}

INSTANTIATE_TEST_SUITE_P(Pieces, KeywordsTest, ::testing::ValuesIn(kPieces), CaseName);

// The screen as EmitLine shows a highlighted piece: behind the lead line,
// keywords in bright white, the rest in the listing colours.
class KeywordsScreenTest : public ListingTest {
 protected:
  void Show(const std::string& piece) {
    program.emitter.LineNumber = 3;  // past the page header
    Emit(piece);
  }
};

TEST_F(KeywordsScreenTest, KeywordsShowBrightWhiteAfterTheLeadLine) {
  program.structure.LeadLine = Cp("╔═══>");
  Show("print x");
  EXPECT_EQ(RowText(screen(), 1, 1, 12), "╔═══>PRINT x");
  EXPECT_EQ(AttributeRuns(screen(), 1, 1, 12), "1B*5 1F*5 1B*2");
  // The line ended: the cursor stands at the start of the next row.
  EXPECT_EQ(screen().row(), 2);
  EXPECT_EQ(screen().col(), 1);
  EXPECT_EQ(screen().color(), 0x1B);
}

TEST_F(KeywordsScreenTest, LabelShowsWholeInBrightWhite) {
  Show("Start:");
  EXPECT_EQ(RowText(screen(), 1, 1, 8), "Start:  ");
  EXPECT_EQ(AttributeRuns(screen(), 1, 1, 6), "1F*6");
}

TEST_F(KeywordsScreenTest, CleanModeShowsNoEmphasis) {
  rig.console.OpenWrite(2, "SCREEN.NEW");
  program.modes.CleanFlag = 1;
  program.structure.LeadLine = "     ";
  Show("print x");
  rig.console.CloseFile(2);
  EXPECT_EQ(RowText(screen(), 1, 1, 12), "     print x");
  EXPECT_EQ(AttributeRuns(screen(), 1, 1, 12), "1B*12");
}

TEST_F(KeywordsScreenTest, EscapePairsAreNotShownAndTheNextByteAlwaysIs) {
  // A stray ESC in the text takes the byte after it along, changes no
  // colour, and the byte after the pair is shown even when it is an ESC.
  Show(
      "*a\x1bxb\x1b"
      "E\x1b"
      "Fc\x1b");
  EXPECT_EQ(screen().At(1, 1).ch, 'a');
  EXPECT_EQ(screen().At(1, 2).ch, 'b');
  EXPECT_EQ(screen().At(1, 3).ch, 0x1b);
  EXPECT_EQ(screen().At(1, 4).ch, 'F');
  EXPECT_EQ(screen().At(1, 5).ch, 'c');
  EXPECT_EQ(screen().At(1, 6).ch, ' ');
  EXPECT_EQ(AttributeRuns(screen(), 1, 1, 5), "1B*2 1F*3");
}

}  // namespace
}  // namespace strata::testing
