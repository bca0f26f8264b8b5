#include "listing/keyword_table.h"

#include <algorithm>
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

}  // namespace

void FillKeywordTable(KeywordTable& table) {
  table.KeywordCount = kSearchedSlots;
  for (int slot = 1; slot <= kSearchedSlots; ++slot) {
    table.slots[slot] = std::string(kSlotWords[slot - 1]);
  }
  // The groups one after the other, letter by letter and within a letter
  // by length; the sentinels begin with no letter and join none.
  table.groups = {};
  int16_t place = 0;
  for (int letter = 0; letter < 26; ++letter) {
    for (int length = 0; length <= KeywordTable::kLongestKeyword; ++length) {
      table.groups[letter][length][0] = place;
      for (int slot = 2; slot < kSearchedSlots; ++slot) {
        const std::string& keyword = table.slots[slot];
        if (keyword[0] == 'A' + letter && static_cast<int>(keyword.size()) == length) {
          table.by_letter_and_length[place++] = static_cast<int16_t>(slot);
        }
      }
      table.groups[letter][length][1] = place;
    }
  }
}

std::string_view FindKeyword(const KeywordTable& table, std::string_view word) {
  if (word.empty() || word.size() > KeywordTable::kLongestKeyword) return {};
  const char first = AsCapital(word[0]);
  if (first < 'A' || first > 'Z') return {};
  const std::array<int16_t, 2>& group = table.groups[first - 'A'][word.size()];
  for (int place = group[0]; place < group[1]; ++place) {
    const std::string& keyword = table.slots[table.by_letter_and_length[place]];
    std::size_t i = 1;
    while (i < word.size() && AsCapital(word[i]) == keyword[i]) ++i;
    if (i == word.size()) return keyword;
  }
  return {};
}

bool IsKeyword(const KeywordTable& table, std::string_view upper_word) {
  const std::string_view keyword = FindKeyword(table, upper_word);
  return !keyword.empty() && keyword == upper_word;
}

}  // namespace strata
