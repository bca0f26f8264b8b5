/*
 * Pins down, by example, how the word helpers tell a keyword from part of a name, find the end of
 * a leading line number, and decide which blanks at a line's end may go.
 */
#include "basic/words.h"

#include <gtest/gtest.h>

#include <string>

namespace strata {
namespace {

struct WordCase {
  const char* text;
  // Zero-based offset where the word must begin: in MODELSET, offset 3 is the E that starts ELSE.
  // It may equal the text's length, and the answer is then false.
  std::size_t at;
  const char* word;
  bool stands;
};

TEST(WordAt, FindsAKeywordOnlyAsAWordOfItsOwn) {
  const WordCase cases[] = {
      {"ELSE", 0, "ELSE", true},
      {"else x", 0, "ELSE", true},
      {"ElSe:", 0, "ELSE", true},
      {"MODELSET", 3, "ELSE", false},  // inside a name
      {"ELSEWHERE", 0, "ELSE", false},
      {"A.ELSE", 2, "ELSE", false},  // a period continues a name
      {"ELSE.A", 0, "ELSE", false},
      {"ELSE1", 0, "ELSE", false},
      {"1ELSE", 1, "ELSE", false},
      {"(ELSE)", 1, "ELSE", true},
      {"REM$ x", 0, "REM", true},  // a type character ends a word
      {"A$THEN", 2, "THEN", true},
      {"NEXT'c", 0, "NEXT", true},
      {"NEXTX", 0, "NEXT", false},
      {"END IF", 0, "END IF", true},
      {"end if x", 0, "END IF", true},
      {"END  IF", 0, "END IF", false},
      {"END IFFY", 0, "END IF", false},
      {"\xC5LSE", 0, "ELSE", false},  // bytes above 127 are no letters
      {"\xE5lse", 0, "ELSE", false},
      {"ELS\xC5", 0, "ELSE", false},
      {"IF", 1, "IF", false},  // past the end
      {"", 0, "IF", false},
  };
  for (const WordCase& c : cases) {
    // One loop runs all the rows, so the message names the text, offset and word; a mismatch does
    // not stop the later rows.
    EXPECT_EQ(WordAt(c.text, c.at, c.word), c.stands) << c.text << " at " << c.at << ": " << c.word;
  }
}

TEST(PastLineNumber, SkipsALineNumberAndItsBlanksOrTabs) {
  EXPECT_EQ(PastLineNumber("10 FOR I = 1 TO 3"), 3u);
  // One digit and three blanks or tabs give 4, the offset of the N.
  EXPECT_EQ(PastLineNumber("9\t \tNEXT"), 4u);
  EXPECT_EQ(PastLineNumber("100"), 3u);
  // A letter directly behind the digits means no line number, so the result is 0, not 2.
  EXPECT_EQ(PastLineNumber("10A = 1"), 0u);
  EXPECT_EQ(PastLineNumber("FOR I = 1 TO 3"), 0u);
  EXPECT_EQ(PastLineNumber(""), 0u);
}

TEST(TrimEndOutsideString, KeepsTheBlanksOfAStringLeftOpen) {
  EXPECT_EQ(TrimEndOutsideString("X = 1   "), "X = 1");
  EXPECT_EQ(TrimEndOutsideString("PRINT \"ab\"  "), "PRINT \"ab\"");
  EXPECT_EQ(TrimEndOutsideString("PRINT \"ab  "), "PRINT \"ab  ");
  // The quote stands in a remark and opens no string, so the blanks go.
  EXPECT_EQ(TrimEndOutsideString("X = 1 ' it\"s  "), "X = 1 ' it\"s");
  EXPECT_EQ(TrimEndOutsideString("PRINT \"it's  "), "PRINT \"it's  ");
  EXPECT_EQ(TrimEndOutsideString("     "), "");
  // Only the blank goes; a tab ends the trimming.
  EXPECT_EQ(TrimEndOutsideString("X\t "), "X\t");
  // Several strings, apostrophes inside them and a remark behind them.
  EXPECT_EQ(TrimEndOutsideString("PRINT \"it's\"; \"ab  "), "PRINT \"it's\"; \"ab  ");
  EXPECT_EQ(TrimEndOutsideString("PRINT \"it's\"; \"o'k\"  "), "PRINT \"it's\"; \"o'k\"");
  EXPECT_EQ(TrimEndOutsideString("PRINT \"a'\" ' \"open  "), "PRINT \"a'\" ' \"open");
  EXPECT_EQ(TrimEndOutsideString("A$ = \"\" + \"\"  "), "A$ = \"\" + \"\"");
  EXPECT_EQ(TrimEndOutsideString("\"  "), "\"  ");
  EXPECT_EQ(TrimEndOutsideString("'\"  "), "'\"");
  // An apostrophe among DATA items begins no remark; behind the DATA's
  // colon it does again.
  EXPECT_EQ(TrimEndOutsideString("DATA a'b: PRINT \"x  "), "DATA a'b: PRINT \"x  ");
  // If this apostrophe began a remark, the later quote would open nothing and the two blanks would
  // be lost.
  EXPECT_EQ(TrimEndOutsideString("IF X THEN data a'b: ? \"x  "), "IF X THEN data a'b: ? \"x  ");
  EXPECT_EQ(TrimEndOutsideString("DATA 1: X = 1 ' it\"s  "), "DATA 1: X = 1 ' it\"s");
  EXPECT_EQ(TrimEndOutsideString("DATA \":\", a'b   "), "DATA \":\", a'b");
  // DATAX is a name, so the apostrophe does begin a remark here.
  EXPECT_EQ(TrimEndOutsideString("X = DATAX ' \"a  "), "X = DATAX ' \"a");
}

}  // namespace
}  // namespace strata
