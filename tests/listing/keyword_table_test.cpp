/*
 * Checks the keyword table slot by slot, then through its two lookups. The expected words stand
 * here as a second list, so a word lost, doubled or moved in the table shows up against it. Words
 * fill slots 2 to 259, with empty slots on both sides. IsKeyword is held to the exact spelling,
 * while FindKeyword also takes small letters and gives back the table's spelling, or an empty
 * string for no match.
 */
#include "listing/keyword_table.h"

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace strata {
namespace {

// The reserved words in slot order from slot 2, as the highlighter knows them.
constexpr const char* kExpectedWords =
    "ABS ACCESS ALIAS ALL AND ANY APPEND AS ASC ATN BASE BEEP BEGINTRANS BINARY "
    "BLOAD BOF BSAVE BYVAL CALL CALLS CASE CCUR CDBL CDECL CHAIN CHDIR CHDRIVE "
    "CHECKPOINT CHR$ CINT CIRCLE CLEAR CLNG CLOSE CLS COLOR COM COMMAND$ "
    "COMMITTRANS COMMON CONST COS CREATEINDEX CSNG CSRLIN CURDIR$ CURRENCY CVC CVD "
    "CVDMBF CVI CVL CVS CVSMBF DATA DATE$ DECLARE DEF DEFCUR DEFDBL DEFINT DEFLNG "
    "DEFSNG DEFSTR DELETE DELETEINDEX DELETETABLE DIM DIR$ DO DOUBLE DRAW ELSE "
    "ELSEIF END ENDIF ENVIRON ENVIRON$ EOF EQV ERASE ERDEV ERDEV$ ERL ERR ERROR "
    "EVENT EXIT EXP FIELD FILEATTR FILES FIX FOR FRE FREEFILE FUNCTION GET "
    "GETINDEX$ GO GOSUB GOTO HEX$ IF IMP INKEY$ INP INPUT INPUT$ INSERT INSTR INT "
    "INTEGER IOCTL IOCTL$ IS ISAM KEY KILL LBOUND LCASE$ LEFT$ LEN LET LINE LIST "
    "LOC LOCAL LOCATE LOCK LOF LOG LONG LOOP LPOS LPRINT LSET LTRIM$ MID$ MKC$ "
    "MKD$ MKDIR MKDMBF$ MKI$ MKL$ MKS$ MKSMBF$ MOD MOVEFIRST MOVELAST MOVENEXT "
    "MOVEPREVIOUS NAME NEXT NOT OCT$ OFF ON OPEN OPTION OR OUT OUTPUT PAINT "
    "PALETTE PAUSE PCOPY PEEK PEN PLAY PMAP POINT POKE POS PRESET PRINT PSET PUT "
    "RANDOM RANDOMIZE READ REDIM REM RESET RESTORE RESUME RETRIEVE RETURN RIGHT$ "
    "RMDIR RND ROLLBACK RSET RTRIM$ RUN SADD SAVEPOINT SCREEN SEEK SEEKEQ SEEKGE "
    "SEEKGT SEG SELECT SETINDEX SETMEM SGN SHARED SHELL SIGNAL SIN SINGLE SOUND "
    "SPACE$ SPC SQR SSEG SSEGADD STACK STATIC STEP STICK STOP STR$ STRIG STRING "
    "STRING$ SUB SWAP SYSTEM TAB TAN THEN TIME$ TIMER TO TROFF TRON TYPE UBOUND "
    "UCASE$ UEVENT UNLOCK UNTIL UPDATE USING VAL VARPTR VARPTR$ VARSEG VIEW WAIT "
    "WEND WHILE WIDTH WINDOW WRITE XOR";

// The compiler joins the literals with nothing between them, so each line but the last must end in
// a blank; without it BINARY and BLOAD would be read as the one word BINARYBLOAD.
std::vector<std::string> ExpectedWords() {
  std::vector<std::string> words;
  std::istringstream in(kExpectedWords);
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

class KeywordTableTest : public ::testing::Test {
 protected:
  KeywordTableTest() { FillKeywordTable(table); }
  KeywordTable table;
};

TEST_F(KeywordTableTest, HoldsTheWordsInSlotOrderBetweenEmptySentinels) {
  const std::vector<std::string> words = ExpectedWords();
  // Must stop the test on a wrong count: the loop below reads up to words[257], past the end of a
  // shorter list.
  ASSERT_EQ(words.size(), 258u);
  // The count takes in both sentinels: 258 words plus slots 1 and 260.
  EXPECT_EQ(table.KeywordCount, 260);
  EXPECT_EQ(table.slots[1], "");
  EXPECT_EQ(table.slots[260], "");
  EXPECT_EQ(table.slots[0], "");
  for (int slot = 261; slot <= 300; ++slot) EXPECT_EQ(table.slots[slot], "") << slot;
  for (int slot = 2; slot <= 259; ++slot) {
    EXPECT_EQ(table.slots[slot], words[slot - 2]) << "slot " << slot;
  }
  EXPECT_EQ(table.slots[2], "ABS");
  EXPECT_EQ(table.slots[259], "XOR");
}

TEST_F(KeywordTableTest, SlotsAscendStrictlyInByteOrder) {
  // Ends at 258 because slot 259 is compared as the right-hand side; slot 260 is empty and would
  // sort below XOR. The strict order also rules out duplicates.
  for (int slot = 2; slot < 259; ++slot) {
    EXPECT_LT(table.slots[slot], table.slots[slot + 1]) << "slot " << slot;
  }
}

TEST_F(KeywordTableTest, CountsByFirstLetter) {
  std::map<char, int> counts;
  // An empty slot would be counted under the NUL character and so break the comparison; letters
  // that start no word, such as J, get no entry at all.
  for (int slot = 2; slot <= 259; ++slot) ++counts[table.slots[slot][0]];
  const std::map<char, int> expected = {
      {'A', 10}, {'B', 8}, {'C', 36}, {'D', 18}, {'E', 17}, {'F', 8}, {'G', 5},  {'H', 1},
      {'I', 14}, {'K', 2}, {'L', 19}, {'M', 14}, {'N', 3},  {'O', 8}, {'P', 15}, {'R', 17},
      {'S', 35}, {'T', 9}, {'U', 7},  {'V', 5},  {'W', 6},  {'X', 1}};
  EXPECT_EQ(counts, expected);
}

TEST_F(KeywordTableTest, EveryKeywordIsFound) {
  for (const std::string& word : ExpectedWords()) EXPECT_TRUE(IsKeyword(table, word)) << word;
}

TEST_F(KeywordTableTest, WordsOutsideTheTableAreNotFound) {
  // Covers words before ABS, between entries and behind XOR. The empty word must fail although the
  // sentinels hold empty strings, and "print" must fail because this lookup does not fold case.
  for (const char* word : {"", "A", "AAA", "ABR", "ABS$", "ABSX", "XOS", "XORA", "ZZZ", "Z", "PRIN",
                           "PRINTS", "CHR", "print", "Print", "$", "STRING$$", "\xC9\xCD", "~"}) {
    EXPECT_FALSE(IsKeyword(table, word)) << word;
  }
}

TEST_F(KeywordTableTest, DollarFormsAreTheirOwnEntries) {
  for (const char* word : {"STRING", "STRING$", "INPUT", "INPUT$", "ENVIRON", "ENVIRON$", "ERDEV",
                           "ERDEV$", "IOCTL", "IOCTL$"}) {
    EXPECT_TRUE(IsKeyword(table, word)) << word;
  }
  // Words whose only entry is the other form are not found.
  for (const char* word : {"CHR", "LEFT", "MID", "DATE$$", "STR", "TIME"}) {
    EXPECT_FALSE(IsKeyword(table, word)) << word;
  }
}

TEST_F(KeywordTableTest, FindsAWordInAnyLetterCaseAsTheTableSpellsIt) {
  for (const std::string& word : ExpectedWords()) {
    std::string small = word;
    for (char& c : small) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string mixed = small;
    mixed[0] = word[0];
    EXPECT_EQ(FindKeyword(table, word), word);
    EXPECT_EQ(FindKeyword(table, small), word);
    EXPECT_EQ(FindKeyword(table, mixed), word);
  }
  // Only a to z count as small letters; words outside the table are none
  // in any case.
  for (const char* word :
       {"", "prin", "Prints", "chr", "xora", "abs$", "{bs", "ab\x93", "\xC9\xCD", "string$$"}) {
    EXPECT_EQ(FindKeyword(table, word), "") << word;
  }
  // The control byte 4 is no "$", nor is a grave accent an "@".
  for (const char* word : {"CHR\x04", "left\x04", "\x04", "STRING\x04", "`BS"}) {
    // Clearing bit 0x20 turns "$" (0x24) into 4 and the grave accent (0x60) into "@" (0x40), so
    // folding all bytes that way would mistake CHR plus byte 4 for CHR$.
    EXPECT_EQ(FindKeyword(table, word), "") << word;
  }
}

// Uses no fixture, since the fixture's constructor would fill the table.
TEST(KeywordTableUnfilled, FindsNothing) {
  KeywordTable table;
  EXPECT_FALSE(IsKeyword(table, "PRINT"));
  EXPECT_FALSE(IsKeyword(table, ""));
  EXPECT_EQ(FindKeyword(table, "print"), "");
}

}  // namespace
}  // namespace strata
