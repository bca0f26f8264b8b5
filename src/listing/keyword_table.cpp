#include "listing/keyword_table.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "console/words.h"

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
static_assert(std::all_of(std::begin(kSlotWords), std::end(kSlotWords), [](std::string_view word) {
  return word.size() <= KeywordTable::kLongestKeyword;
}));

// The word's capitals packed as the index keeps them: bytes 1 to 8 in
// head, the first in its lowest byte, bytes 9 to 12 in tail.
struct PackedWord {
  uint64_t head = 0;
  uint32_t tail = 0;
};

constexpr uint64_t kOnes = 0x0101010101010101ULL;

// The eight bytes with a to z made capitals, all of them at once.
uint64_t Capitals(uint64_t bytes) {
  const uint64_t low7 = bytes & (kOnes * 0x7F);
  const uint64_t from_a = low7 + kOnes * (0x80 - 'a');      // top bit: 'a' or above
  const uint64_t past_z = low7 + kOnes * (0x80 - 'z' - 1);  // top bit: above 'z'
  const uint64_t small = from_a & ~past_z & ~bytes & (kOnes * 0x80);
  return bytes - (small >> 2);
}

// The `length` bytes of the text from `at` on (length at most 8) packed,
// the first in the lowest byte. Eight bytes are read at once where the
// text has them around the word.
uint64_t LoadBytes(std::string_view text, std::size_t at, std::size_t length) {
  if (length == 0) return 0;
  uint64_t bytes = 0;
  if (at + 8 <= text.size()) {
    std::memcpy(&bytes, text.data() + at, 8);
  } else if (text.size() >= 8) {
    // The last eight bytes of the text, the word at their end.
    std::memcpy(&bytes, text.data() + text.size() - 8, 8);
    bytes >>= 8 * (at + 8 - text.size());
  } else {
    for (std::size_t i = 0; i < length; ++i) {
      bytes |= uint64_t{static_cast<unsigned char>(text[at + i])} << (8 * i);
    }
  }
  if (length < 8) bytes &= (uint64_t{1} << (8 * length)) - 1;
  return bytes;
}

PackedWord Pack(std::string_view text, std::size_t at, std::size_t length) {
  PackedWord packed;
  packed.head = Capitals(LoadBytes(text, at, std::min<std::size_t>(length, 8)));
  for (std::size_t i = 8; i < length; ++i) {
    packed.tail |= uint32_t{static_cast<unsigned char>(AsCapital(text[at + i]))} << (8 * (i - 8));
  }
  return packed;
}

constexpr std::size_t kPlaceMask = KeywordTable::kIndexPlaces - 1;
static_assert((KeywordTable::kIndexPlaces & kPlaceMask) == 0);

std::size_t PlaceOf(PackedWord packed) {
  const uint64_t mixed = (packed.head ^ (uint64_t{packed.tail} << 29)) * 0x9E3779B97F4A7C15ULL;
  return static_cast<std::size_t>(mixed >> 40) & kPlaceMask;
}

}  // namespace

void FillKeywordTable(KeywordTable& table) {
  table.KeywordCount = kSearchedSlots;
  for (int slot = 1; slot <= kSearchedSlots; ++slot) {
    table.slots[slot] = std::string(kSlotWords[slot - 1]);
  }
  // The sentinels are empty and join neither the index nor the emphasised
  // forms.
  table.index = {};
  table.emphasised = {};
  for (int slot = 2; slot < kSearchedSlots; ++slot) {
    const std::string& keyword = table.slots[slot];
    std::array<char, KeywordTable::kLongestKeyword + 4>& emphasised = table.emphasised[slot];
    emphasised[0] = '\033';
    emphasised[1] = 'E';
    std::copy(keyword.begin(), keyword.end(), emphasised.begin() + 2);
    emphasised[keyword.size() + 2] = '\033';
    emphasised[keyword.size() + 3] = 'F';

    const PackedWord packed = Pack(keyword, 0, keyword.size());
    std::size_t place = PlaceOf(packed);
    while (table.index[place].length != 0) place = (place + 1) & kPlaceMask;
    table.index[place] = {.head = packed.head,
                          .tail = packed.tail,
                          .length = static_cast<uint8_t>(keyword.size()),
                          .slot = static_cast<int16_t>(slot)};
  }
}

int FindKeywordSlotAt(const KeywordTable& table, std::string_view text, std::size_t at,
                      std::size_t length) {
  if (length == 0 || length > KeywordTable::kLongestKeyword) return 0;
  const PackedWord packed = Pack(text, at, length);
  for (std::size_t place = PlaceOf(packed);; place = (place + 1) & kPlaceMask) {
    const KeywordTable::Packed& entry = table.index[place];
    if (entry.length == 0) return 0;
    if (entry.head == packed.head && entry.tail == packed.tail && entry.length == length) {
      return entry.slot;
    }
  }
}

int FindKeywordSlot(const KeywordTable& table, std::string_view word) {
  return FindKeywordSlotAt(table, word, 0, word.size());
}

std::string_view FindKeyword(const KeywordTable& table, std::string_view word) {
  const int slot = FindKeywordSlot(table, word);
  if (slot == 0) return {};
  return table.slots[slot];
}

bool IsKeyword(const KeywordTable& table, std::string_view upper_word) {
  const std::string_view keyword = FindKeyword(table, upper_word);
  return !keyword.empty() && keyword == upper_word;
}

}  // namespace strata
