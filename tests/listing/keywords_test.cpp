/*
 * Checks how KEYWORDS rebuilds one piece of a BASIC source line: keywords come out upper-cased
 * between kOn and kOff, while strings, remarks and DATA items stay as written. Two case tables
 * feed one parameterised test that calls KEYWORDS directly and compares the rebuilt text. Two
 * further tests look at what passes between calls: the QuoteState a piece leaves in the result,
 * and one result object used for pieces of very different length. The last group sends lines
 * through EmitLine and reads characters and colours back from the in-memory screen. A keyword
 * table has to be filled before the scan; the screen tests get theirs from ListingTest.
 */
#include "listing/keywords.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "listing_fixture.h"

namespace strata::testing {
namespace {

// The tables fill this aggregate by position and leave trailing fields at their defaults, so the
// order of the fields is part of every row. A row ending in "0, 1" sets clean and not
// continuation; swapping two flags here would still compile and change what the rows test.
struct PieceCase {
  const char* name;
  // A std::string and not a char pointer, because some pieces hold a NUL byte. Those rows must
  // give the length, as in std::string("END\0IF", 6); a plain literal would stop at the NUL and
  // test only "END".
  std::string piece;
  std::string printed;  // the rebuilt piece: printer bytes, or the copy in clean mode
  // Marks a piece that follows a cut. One that starts with "//" is indented by the ten blanks of
  // kIndent, so "//rest print" becomes ten blanks, "//rest " and the emphasised PRINT. A piece
  // starting with a star or an apostrophe gets no indent.
  int16_t continuation = 0;
  // In clean mode the text comes back untouched: no emphasis, no upper-casing, and a leading star
  // stays where it is.
  int16_t clean = 0;
  // Says that the whole line is a comment, so no keywords are looked for. It does not switch off
  // the indent: "//print it" as a continuation still gets its ten blanks, with "print" left in
  // small letters.
  int16_t comment_line = 0;
  // Counts only together with continuation. The row "first piece starts outside any literal"
  // passes kString with continuation 0 and still expects PRINT to be emphasised.
  QuoteState quote_before = QuoteState::kCode;
};

// Adds four bytes around the word, two for kOn and two for kOff. The word has to be given in upper
// case already, since nothing is converted here.
std::string Em(const std::string& word) { return kOn + word + kOff; }

// Covers word boundaries, labels, raw lines and the flags. Some rows come in pairs that fix a
// limit: "MOVEPREVIOUS" has 12 bytes and is emphasised, the 13 bytes of "MOVEPREVIOUSX" are not. "
// cls:  " is a label and is emphasised whole with its blanks, but "cls x:  " has a blank inside
// and is scanned as a statement. The literal after \xB0 is split because a hex escape would
// otherwise take the "e" of "end" as another digit.
const PieceCase kPieces[] = {
    {"statement", "print x", Em("PRINT") + " x"},
    {"clean mode keeps the text", "print x", "print x", 0, 1},
    {"keyword with a dollar sign", "x$ = CHR$(27)", "x$ = " + Em("CHR$") + "(27)"},
    {"hash ends a word", "PRINT#1, a", Em("PRINT") + "#1, a"},
    {"literal is not scanned", "PRINT \"END IF\" ; x", Em("PRINT") + " \"END IF\" ; x"},
    {"scan resumes after a literal", "a$ = \"if\" + str$(b)",
     "a$ = \"if\" + " + Em("STR$") + "(b)"},
    {"comment quote stops the scan", "a = 1 'print it", "a = 1 'print it"},
    {"pending word flushed before the quote", "GOTO 10'again", Em("GOTO") + " 10'again"},
    {"label alone on its line", "Start:", Em("Start:")},
    {"label in clean mode", "Start:", "Start:", 0, 1},
    {"label with a statement is scanned", "Start: print", "Start: " + Em("PRINT")},
    {"label between blanks", "  Start:  ", Em("  Start:  ")},
    {"statement ending in a colon and blanks", "cls x:  ", Em("CLS") + " x:  "},
    {"word and colon between blanks is a label", " cls:  ", Em(" cls:  ")},
    {"piece of one byte", "x", "x"},
    {"piece of two bytes", "do", Em("DO")},
    {"piece of three bytes", "cls", Em("CLS")},
    {"underscore and bracket are word characters", "IF_THEN = ON[1", "IF_THEN = ON[1"},
    {"box character ends a word", Cp("END║IF"), Em("END") + Cp("║") + Em("IF")},
    {"brace and high bytes end a word",
     "PRINT{x}\xB0"
     "end",
     Em("PRINT") + "{x}\xB0" + Em("END")},
    {"mixed case upper-cased", "Line Input #1, a$", Em("LINE") + " " + Em("INPUT") + " #1, a$"},
    {"string and string$ apart", "string$(3) string", Em("STRING$") + "(3) " + Em("STRING")},
    {"raw line drops the star and the outer blanks", "  *  raw print  ", "  raw print"},
    // In the cleaned copy the star is part of the program.
    {"star kept in clean mode", "*print", "*print", 0, 1},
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
    // A word is looked at where it stands in the piece, also at its end and
    // past the sixteenth byte; a NUL byte in the code ends a word.
    {"keyword ends the piece", "x = y: GOTO", "x = y: " + Em("GOTO")},
    {"longest keyword ends a long piece", "a = b + c: d = e: MOVEPREVIOUS",
     "a = b + c: d = e: " + Em("MOVEPREVIOUS")},
    {"word one longer than the longest keyword", "MOVEPREVIOUSX = 1", "MOVEPREVIOUSX = 1"},
    {"keyword's start in a longer word", "PRINTER = PRINTS + x", "PRINTER = PRINTS + x"},
    {"one letter at the end", "IF x THEN y", Em("IF") + " x " + Em("THEN") + " y"},
    {"NUL byte between keywords", std::string("END\0IF", 6),
     Em("END") + std::string("\0", 1) + Em("IF")},
    {"NUL byte at the end", std::string("CLS\0", 4), Em("CLS") + std::string("\0", 1)},
    {"empty piece", "", ""},
    {"blanks only", "   ", "   "},
    // An indentation is passed eight blanks at a time.
    {"eight blanks only", "        ", "        "},
    {"eight blanks before a keyword", "        print", "        " + Em("PRINT")},
    {"nine blanks before a star", "         *raw ", "raw"},
    {"seven blanks before a comment", "       'x", "       'x"},
    {"ten blanks before a label", "          Here:", Em("          Here:")},
    {"lone star", "*", ""},
};

// Only code is emphasised: strings, remarks and DATA items are shown as
// they were written, also where an apostrophe or a colon stands in them.
const PieceCase kOnlyCode[] = {
    {"apostrophe inside a string", "PRINT \"Cat's game! Press any key.\"",
     Em("PRINT") + " \"Cat's game! Press any key.\""},
    {"keyword in code after a closed string", "PRINT \"don't stop\"; tab(3)",
     Em("PRINT") + " \"don't stop\"; " + Em("TAB") + "(3)"},
    {"remark after an apostrophe", "x = 1 ' if done then stop", "x = 1 ' if done then stop"},
    {"second apostrophe in a remark", "x 'if' if", "x 'if' if"},
    {"REM remark", "REM print it", Em("REM") + " print it"},
    {"rem in small letters", "rem: print it", Em("REM") + ": print it"},
    {"REM after a colon", "CLS: REM clear the screen",
     Em("CLS") + ": " + Em("REM") + " clear the screen"},
    {"REM with a word character glued on", "REM_see: print", "REM_see: print"},
    {"REM glued to a word longer than any keyword", "REM_see_the_notes: print",
     "REM_see_the_notes: print"},
    {"longer names are no remark", "remark = rem.x + x.rem: print",
     "remark = " + Em("REM") + ".x + x." + Em("REM") + ": " + Em("PRINT")},
    {"a type character ends REM", "rem$: print", "rem$: print"},
    {"DATA items", "DATA Normal--imp, or, \"and\"", Em("DATA") + " Normal--imp, or, \"and\""},
    {"DATA ends at a colon", "DATA a, b: PRINT x", Em("DATA") + " a, b: " + Em("PRINT") + " x"},
    {"colon in a DATA string", "DATA \"a: b\", print: read x",
     Em("DATA") + " \"a: b\", print: " + Em("READ") + " x"},
    {"remark behind DATA items", "DATA 1, 2 ' print: read", Em("DATA") + " 1, 2 ' print: read"},
    {"a type character ends DATA", "DATA% print, and: print",
     Em("DATA") + "% print, and: " + Em("PRINT")},
    {"REM ends the piece", "CLS: rem", Em("CLS") + ": " + Em("REM")},
    {"DATA ends the piece", "CLS: data", Em("CLS") + ": " + Em("DATA")},
    {"DATA string, then code", "DATA \"x\", y: CLS", Em("DATA") + " \"x\", y: " + Em("CLS")},
    {"string left open", "PRINT \"if then", Em("PRINT") + " \"if then"},
    {"commented-out label", "'pt2:", "'pt2:"},
    {"whole-line comment that ends in a colon", "REM---:", "REM---:", 0, 0, 1},
    {"remark from the previous piece that ends in a colon", "//here:", kIndent + "//here:", 1, 0, 0,
     QuoteState::kRemark},
    {"string from the previous piece", "//s' a\" then x", kIndent + "//s' a\" " + Em("THEN") + " x",
     1, 0, 0, QuoteState::kString},
    {"remark from the previous piece", "//print\" print", kIndent + "//print\" print", 1, 0, 0,
     QuoteState::kRemark},
    {"DATA items from the previous piece", "//or, and: print",
     kIndent + "//or, and: " + Em("PRINT"), 1, 0, 0, QuoteState::kData},
    {"DATA string from the previous piece", "//or: and\" or: or",
     kIndent + "//or: and\" or: " + Em("OR"), 1, 0, 0, QuoteState::kDataString},
};

// GoogleTest accepts only letters, digits and underscores in a parameter name and wants the names
// in one suite to be unique. Other characters become '_', so "string and string$ apart" turns into
// "string_and_string__apart", and two case names that differ only in punctuation would collide.
std::string CaseName(const ::testing::TestParamInfo<PieceCase>& info) {
  std::string name;
  for (const char* p = info.param.name; *p; ++p) {
    // The cast is needed because isalnum is undefined for a negative char other than EOF.
    name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  }
  return name;
}

class KeywordsTest : public ::testing::TestWithParam<PieceCase> {
 protected:
  // GoogleTest builds a new fixture for each parameter, so no case sees a table that another case
  // has used.
  KeywordsTest() { FillKeywordTable(keywords); }
  KeywordTable keywords;
};

TEST_P(KeywordsTest, RebuildsThePieceForThePrinter) {
  const PieceCase& c = GetParam();
  HighlightedPiece result;
  std::string text;
  // The flags are compared with 1, so another non-zero value in a row would count as off.
  const PieceModes modes{.clean = c.clean == 1,
                         .continuation = c.continuation == 1,
                         .comment_line = c.comment_line == 1};
  KEYWORDS(keywords, c.piece, modes, c.quote_before, result, text);
  // Compares whole strings by length, so bytes after an embedded NUL count too.
  EXPECT_EQ(text, c.printed);
}

// ValuesIn copies the array. The prefixes Pieces and OnlyCode keep the two sets apart, so a case
// name may appear in both tables but not twice in one.
INSTANTIATE_TEST_SUITE_P(Pieces, KeywordsTest, ::testing::ValuesIn(kPieces), CaseName);
INSTANTIATE_TEST_SUITE_P(OnlyCode, KeywordsTest, ::testing::ValuesIn(kOnlyCode), CaseName);

TEST(KeywordsQuote, TheScanStandsWhereThePieceEnds) {
  // What a piece leaves for the piece after a cut: the literal, remark or
  // DATA list it ends in, or code once they are closed.
  struct Case {
    const char* piece;
    QuoteState before;
    QuoteState after;
  };
  // The rows with DATA show two levels of nesting. For "//1\", 2: x" starting in kDataString, the
  // quote closes the string and leaves the DATA list open, then the colon ends the list, so the
  // piece ends in kCode. Without the colon the state would stay kData.
  const Case cases[] = {
      {"print x", QuoteState::kCode, QuoteState::kCode},
      {"print \"a", QuoteState::kCode, QuoteState::kString},
      {"//a\" + x", QuoteState::kString, QuoteState::kCode},
      {"//a + x", QuoteState::kString, QuoteState::kString},
      {"x 'a", QuoteState::kCode, QuoteState::kRemark},
      {"//\"a\"", QuoteState::kRemark, QuoteState::kRemark},
      {"rem x", QuoteState::kCode, QuoteState::kRemark},
      {"data 1, 2", QuoteState::kCode, QuoteState::kData},
      {"data 1, \"2", QuoteState::kCode, QuoteState::kDataString},
      {"//1, 2: x", QuoteState::kData, QuoteState::kCode},
      {"//1, 2", QuoteState::kData, QuoteState::kData},
      {"//1\", 2: x", QuoteState::kDataString, QuoteState::kCode},
      {"//1\", \"2", QuoteState::kDataString, QuoteState::kDataString},
      {"//1 ' x", QuoteState::kData, QuoteState::kRemark},
  };
  KeywordTable keywords;
  FillKeywordTable(keywords);
  HighlightedPiece result;
  std::string text;
  for (const Case& c : cases) {
    // Runs all the pieces as continuations, even those without "//", because c.before would be
    // ignored for a first piece. The state read from result.quote is the value a caller hands in
    // as the quote state of the next piece.
    KEYWORDS(keywords, c.piece, PieceModes{.continuation = true}, c.before, result, text);
    EXPECT_EQ(result.quote, c.after) << c.piece;
  }
}

TEST(KeywordsRoom, OneResultServesPiecesLongAndShort) {
  // The result kept from piece to piece makes its room larger for a long
  // piece; a short piece after it comes out the same as on its own.
  KeywordTable keywords;
  FillKeywordTable(keywords);
  std::string long_piece;
  std::string long_printed;
  // Makes 400 times 10 bytes, so a piece of 4000 bytes. Each round has two keywords with four
  // emphasis bytes apiece and prints as 18 bytes, 7200 in all, so the output outgrows the input.
  for (int i = 0; i < 400; ++i) {
    long_piece += "if x then ";
    long_printed += Em("IF") + " x " + Em("THEN") + " ";
  }
  HighlightedPiece result;
  std::string text;
  // The order short, long, short matters: the first call leaves a small result that the second
  // must enlarge, and the third would show leftovers of the long piece.
  KEYWORDS(keywords, "print x", PieceModes{}, QuoteState::kCode, result, text);
  EXPECT_EQ(text, Em("PRINT") + " x");
  KEYWORDS(keywords, long_piece, PieceModes{}, QuoteState::kCode, result, text);
  EXPECT_EQ(text, long_printed);
  KEYWORDS(keywords, "//cls x", PieceModes{.continuation = true}, QuoteState::kCode, result, text);
  EXPECT_EQ(text, kIndent + "//" + Em("CLS") + " x");
}

// The screen as EmitLine shows a highlighted piece: behind the lead line,
// keywords in bright white, the rest in the listing colours.
class KeywordsScreenTest : public ListingTest {
 protected:
  // Sets the line number on every call, so a test may change the run before it and still find its
  // text in row 1.
  void Show(const std::string& piece) {
    rig.run().emitting.LineNumber = 3;  // past the page header
    Emit(piece);
  }
};

TEST_F(KeywordsScreenTest, KeywordsShowBrightWhiteAfterTheLeadLine) {
  rig.run().structure.LeadLine = Cp("╔═══>");
  Show("print x");
  EXPECT_EQ(RowText(screen(), 1, 1, 12), "╔═══>PRINT x");
  // Runs are written as attribute*count: five cells of lead line, five of PRINT, two for " x",
  // together the 12 cells asked for. 1F is bright white on blue, 1B the listing colour. The
  // emphasis bytes take up no cells.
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
  // The clean flag is set before the new run starts, and the lead line after it, because the lead
  // line belongs to the run and one set earlier would be lost with the old run.
  rig.NewRun();
  rig.run().structure.LeadLine = "     ";
  Show("print x");
  rig.console.CloseFile(2);
  EXPECT_EQ(RowText(screen(), 1, 1, 12), "     print x");
  EXPECT_EQ(AttributeRuns(screen(), 1, 1, 12), "1B*12");
}

TEST_F(KeywordsScreenTest, StringsAndRemarksShowInTheListingColours) {
  Show("PRINT \"it's over\" ' stop");
  EXPECT_EQ(RowText(screen(), 1, 1, 24), "PRINT \"it's over\" ' stop");
  // Only the five cells of PRINT are bright. The apostrophe in "it's" lies inside the string and
  // opens no remark, the one after the string does, and so "stop" keeps its small letters and
  // colour.
  EXPECT_EQ(AttributeRuns(screen(), 1, 1, 24), "1F*5 1B*19");
}

TEST_F(KeywordsScreenTest, EscapePairsAreNotShownAndTheNextByteAlwaysIs) {
  // A stray ESC in the text takes the byte after it along, changes no
  // colour, and the byte after the pair is shown even when it is an ESC.
  Show(
      "*a\x1bxb\x1b"
      "E\x1b"
      "Fc\x1b");
  // The leading star makes the line raw, so the ESC bytes reach the screen code as they are. After
  // 'a' the pair ESC x vanishes and 'b' is shown. ESC E turns the emphasis on, and the byte behind
  // that pair is shown although it is an ESC. The 'F' is then a plain letter and does not end the
  // emphasis, which leaves three bright cells. The last ESC has no byte after it and shows
  // nothing.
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
