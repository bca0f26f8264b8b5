#include "listing/keyword_table.h"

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

}  // namespace

void FillKeywordTable(KeywordTable& table) {
  table.KeywordCount = kSearchedSlots;
  for (int slot = 1; slot <= kSearchedSlots; ++slot) {
    table.slots[slot] = std::string(kSlotWords[slot - 1]);
  }
}

bool IsKeyword(const KeywordTable& table, std::string_view upper_word) {
  // Halving between two slots that are never compared themselves: slots 1
  // and KeywordCount are the empty sentinels. string_view compares bytes as
  // unsigned values, a prefix before the longer text.
  int hi = table.KeywordCount;
  int lo = 1;
  int mid = hi / 2;
  while (hi - lo > 1) {
    const std::string& word = table.slots[mid];
    int order = upper_word.compare(word);
    if (order == 0) return true;
    if (order < 0) {
      hi = mid;
    } else {
      lo = mid;
    }
    mid = lo + (hi - lo) / 2;
  }
  return false;
}

}  // namespace strata
