#include "listing/keyword_table.h"

#include <algorithm>
#include <iterator>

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

// The byte order of the word, its letters a to z taken as capitals,
// against a keyword (all capitals): bytes as unsigned values, a prefix
// before the longer text.
int CompareAsCapitals(std::string_view word, std::string_view keyword) {
  const std::size_t common = std::min(word.size(), keyword.size());
  for (std::size_t i = 0; i < common; ++i) {
    auto byte = static_cast<unsigned char>(word[i]);
    if (byte >= 'a' && byte <= 'z') byte = static_cast<unsigned char>(byte - 'a' + 'A');
    const auto other = static_cast<unsigned char>(keyword[i]);
    if (byte != other) return byte < other ? -1 : 1;
  }
  if (word.size() == keyword.size()) return 0;
  return word.size() < keyword.size() ? -1 : 1;
}

}  // namespace

void FillKeywordTable(KeywordTable& table) {
  table.KeywordCount = kSearchedSlots;
  for (int slot = 1; slot <= kSearchedSlots; ++slot) {
    table.slots[slot] = std::string(kSlotWords[slot - 1]);
  }
  // The slots are in byte order, so the words of one first letter stand
  // together; the sentinels begin with no letter.
  table.letter_slots = {};
  for (int slot = 2; slot < kSearchedSlots; ++slot) {
    const char first = table.slots[slot][0];
    if (first < 'A' || first > 'Z') continue;
    std::array<int16_t, 2>& range = table.letter_slots[first - 'A'];
    if (range[0] == range[1]) range[0] = static_cast<int16_t>(slot);
    range[1] = static_cast<int16_t>(slot + 1);
  }
}

std::string_view FindKeyword(const KeywordTable& table, std::string_view word) {
  if (word.empty()) return {};
  char first = word[0];
  if (first >= 'a' && first <= 'z') first = static_cast<char>(first - 'a' + 'A');
  if (first < 'A' || first > 'Z') return {};
  int lo = table.letter_slots[first - 'A'][0];
  int hi = table.letter_slots[first - 'A'][1];
  while (lo < hi) {
    const int mid = lo + (hi - lo) / 2;
    const std::string& keyword = table.slots[mid];
    const int order = CompareAsCapitals(word, keyword);
    if (order == 0) return keyword;
    if (order < 0) {
      hi = mid;
    } else {
      lo = mid + 1;
    }
  }
  return {};
}

bool IsKeyword(const KeywordTable& table, std::string_view upper_word) {
  const std::string_view keyword = FindKeyword(table, upper_word);
  return !keyword.empty() && keyword == upper_word;
}

}  // namespace strata
