/*
 * Turns one list of reserved words into everything the keyword search needs. While the program is
 * built, each word is packed into a hash index, written out between its emphasis codes and noted
 * by its first two bytes and length. FillKeywordTable copies these results into a table beside the
 * words themselves, so slot numbers mean the same word in each part. A search goes through
 * FindKeywordSlot, on which FindKeyword rests, and IsKeyword on that in turn. Before the table is
 * filled its index has only free places, and each search finds nothing.
 */
#include "listing/keyword_table.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "basic/words.h"

namespace strata {
namespace {

// The searched slots 1 to 260 in slot order: the empty sentinel, the 258
// reserved words in ascending byte order, the empty sentinel.
// clang-format off
constexpr std::string_view kSlotWords[] = {
    "",
    "ABS", "ACCESS", "ALIAS", "ALL", "AND", "ANY", "APPEND", "AS", "ASC", "ATN",
    "BASE", "BEEP", "BEGINTRANS", "BINARY", "BLOAD", "BOF", "BSAVE", "BYVAL",
    "CALL", "CALLS", "CASE", "CCUR", "CDBL", "CDECL", "CHAIN", "CHDIR", "CHDRIVE",
    "CHECKPOINT", "CHR$", "CINT", "CIRCLE", "CLEAR", "CLNG", "CLOSE", "CLS", "COLOR",
    "COM", "COMMAND$", "COMMITTRANS", "COMMON", "CONST", "COS", "CREATEINDEX", "CSNG",
    "CSRLIN", "CURDIR$", "CURRENCY", "CVC", "CVD", "CVDMBF", "CVI", "CVL", "CVS",
    "CVSMBF",
    "DATA", "DATE$", "DECLARE", "DEF", "DEFCUR", "DEFDBL", "DEFINT", "DEFLNG",
    "DEFSNG", "DEFSTR", "DELETE", "DELETEINDEX", "DELETETABLE", "DIM", "DIR$", "DO",
    "DOUBLE", "DRAW",
    "ELSE", "ELSEIF", "END", "ENDIF", "ENVIRON", "ENVIRON$", "EOF", "EQV", "ERASE",
    "ERDEV", "ERDEV$", "ERL", "ERR", "ERROR", "EVENT", "EXIT", "EXP",
    "FIELD", "FILEATTR", "FILES", "FIX", "FOR", "FRE", "FREEFILE", "FUNCTION",
    "GET", "GETINDEX$", "GO", "GOSUB", "GOTO",
    "HEX$",
    "IF", "IMP", "INKEY$", "INP", "INPUT", "INPUT$", "INSERT", "INSTR", "INT",
    "INTEGER", "IOCTL", "IOCTL$", "IS", "ISAM",
    "KEY", "KILL",
    "LBOUND", "LCASE$", "LEFT$", "LEN", "LET", "LINE", "LIST", "LOC", "LOCAL",
    "LOCATE", "LOCK", "LOF", "LOG", "LONG", "LOOP", "LPOS", "LPRINT", "LSET",
    "LTRIM$",
    "MID$", "MKC$", "MKD$", "MKDIR", "MKDMBF$", "MKI$", "MKL$", "MKS$", "MKSMBF$",
    "MOD", "MOVEFIRST", "MOVELAST", "MOVENEXT", "MOVEPREVIOUS",
    "NAME", "NEXT", "NOT",
    "OCT$", "OFF", "ON", "OPEN", "OPTION", "OR", "OUT", "OUTPUT",
    "PAINT", "PALETTE", "PAUSE", "PCOPY", "PEEK", "PEN", "PLAY", "PMAP", "POINT",
    "POKE", "POS", "PRESET", "PRINT", "PSET", "PUT",
    "RANDOM", "RANDOMIZE", "READ", "REDIM", "REM", "RESET", "RESTORE", "RESUME",
    "RETRIEVE", "RETURN", "RIGHT$", "RMDIR", "RND", "ROLLBACK", "RSET", "RTRIM$",
    "RUN",
    "SADD", "SAVEPOINT", "SCREEN", "SEEK", "SEEKEQ", "SEEKGE", "SEEKGT", "SEG",
    "SELECT", "SETINDEX", "SETMEM", "SGN", "SHARED", "SHELL", "SIGNAL", "SIN",
    "SINGLE", "SOUND", "SPACE$", "SPC", "SQR", "SSEG", "SSEGADD", "STACK", "STATIC",
    "STEP", "STICK", "STOP", "STR$", "STRIG", "STRING", "STRING$", "SUB", "SWAP",
    "SYSTEM",
    "TAB", "TAN", "THEN", "TIME$", "TIMER", "TO", "TROFF", "TRON", "TYPE",
    "UBOUND", "UCASE$", "UEVENT", "UNLOCK", "UNTIL", "UPDATE", "USING",
    "VAL", "VARPTR", "VARPTR$", "VARSEG", "VIEW",
    "WAIT", "WEND", "WHILE", "WIDTH", "WINDOW", "WRITE",
    "XOR",
    "",
};
// clang-format on

constexpr int kSearchedSlots = 260;
static_assert(std::size(kSlotWords) == kSearchedSlots);
// Twelve bytes is what the packed form holds (eight in head, four in tail), and with the four code
// bytes it fills the sixteen of an emphasised form.
static_assert(std::all_of(std::begin(kSlotWords), std::end(kSlotWords), [](std::string_view word) {
  return word.size() <= KeywordTable::kLongestKeyword;
}));

}  // namespace

namespace {

// The parts of the table that follow from the words alone, made when the
// program is built.
struct MadeParts {
  std::array<KeywordTable::Packed, KeywordTable::kIndexPlaces> index{};
  // Forms shorter than sixteen bytes end in zeros; ScanCode copies all sixteen but advances only
  // by the keyword's length plus 4.
  std::array<std::array<char, KeywordTable::kLongestKeyword + 4>, 301> emphasised{};
  std::array<uint16_t, 32 * 32> lengths_by_start{};
};

constexpr MadeParts kMadeParts = [] {
  MadeParts made;
  // The sentinels are empty and join neither the index nor the emphasised
  // forms.
  for (int slot = 2; slot < kSearchedSlots; ++slot) {
    // Slots count from 1 and the array from 0: slot 2 is "ABS", at kSlotWords[1].
    const std::string_view keyword = kSlotWords[slot - 1];
    std::array<char, KeywordTable::kLongestKeyword + 4>& emphasised = made.emphasised[slot];
    emphasised[0] = '\033';
    emphasised[1] = 'E';
    for (std::size_t i = 0; i < keyword.size(); ++i) emphasised[i + 2] = keyword[i];
    emphasised[keyword.size() + 2] = '\033';
    emphasised[keyword.size() + 3] = 'F';

    // Reading two bytes needs no length check, as the shortest keywords, such as "IF", have two.
    const auto first = static_cast<unsigned char>(keyword[0]);
    const auto second = static_cast<unsigned char>(keyword[1]);
    // For "IF" the low five bits are 9 and 6, so bit 2 is set at place 9 * 32 + 6 = 294. Words
    // that share a place add their bits with the OR.
    made.lengths_by_start[(first & 31u) << 5 | (second & 31u)] |=
        static_cast<uint16_t>(1u << keyword.size());

    // Packed as keyword_index::Pack packs a word, byte by byte.
    keyword_index::PackedWord packed;
    for (std::size_t i = 0; i < keyword.size(); ++i) {
      // "$" (0x24) becomes 4 here. The folding must stay the same as in Pack, or a search would
      // compare different numbers and miss the keyword.
      const auto folded = static_cast<unsigned char>(keyword[i] & ~0x20);
      if (i < 8) {
        packed.head |= uint64_t{folded} << (8 * i);
      } else {
        // "COMMITTRANS" puts "COMMITTR" in head and "ANS" in tail, which becomes 0x534E41.
        packed.tail |= uint32_t{folded} << (8 * (i - 8));
      }
    }
    // A taken place sends the word to the next one, from 1023 round to 0. SearchIndex takes the
    // same steps and stops at the first free place, which exists because 258 words leave most of
    // the 1024 places free.
    std::size_t place = keyword_index::PlaceOf(packed);
    while (made.index[place].length != 0) place = (place + 1) & keyword_index::kPlaceMask;
    made.index[place] = {.head = packed.head,
                         .tail = packed.tail,
                         .length = static_cast<uint8_t>(keyword.size()),
                         .slot = static_cast<int16_t>(slot)};
  }
  return made;
}();

}  // namespace

// Slot 0 and the slots above 260 are left as they were.
void FillKeywordTable(KeywordTable& table) {
  table.KeywordCount = kSearchedSlots;
  for (int slot = 1; slot <= kSearchedSlots; ++slot) {
    table.slots[slot] = std::string(kSlotWords[slot - 1]);
  }
  table.index = kMadeParts.index;
  table.emphasised = kMadeParts.emphasised;
  table.lengths_by_start = kMadeParts.lengths_by_start;
}

// An empty word or one longer than 12 bytes gives 0 before the index is read.
int FindKeywordSlot(const KeywordTable& table, std::string_view word) {
  // The index folds "$" and the control byte 4 alike; a word of any bytes
  // is a keyword only when its capitals spell it.
  const int slot = FindKeywordSlotAt(table, word, 0, word.size());
  if (slot == 0) return 0;
  const std::string& keyword = table.slots[slot];
  for (std::size_t i = 0; i < word.size(); ++i) {
    // The index matched the length too, so both texts have this byte. "CHR" with a byte 4 behind
    // it is found as "CHR$" but fails here at the fourth byte.
    if (AsCapital(word[i]) != keyword[i]) return 0;
  }
  return slot;
}

// The result points into the table's own string, so it holds only while the table lives and that
// slot is unchanged.
std::string_view FindKeyword(const KeywordTable& table, std::string_view word) {
  const int slot = FindKeywordSlot(table, word);
  if (slot == 0) return {};
  return table.slots[slot];
}

bool IsKeyword(const KeywordTable& table, std::string_view upper_word) {
  const std::string_view keyword = FindKeyword(table, upper_word);
  // "print" finds "PRINT" but is not spelt so, and gives false. Without the test for empty, an
  // empty word would equal the empty result and count as a keyword.
  return !keyword.empty() && keyword == upper_word;
}

}  // namespace strata
