#include "check/statement_stream.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace strata {
namespace {

constexpr char kQuote = '"';
constexpr char kApostrophe = '\'';
constexpr unsigned char kBoxTopLeft = 0xC9, kBoxTopRight = 0xBB;
constexpr unsigned char kBoxBottomLeft = 0xC8, kBoxBottomRight = 0xBC;
constexpr unsigned char kBoxBar = 0xCD;

/// Blanks and tabs separate words and carry no meaning of their own
/// outside strings, remarks and DATA. Every other byte, a control
/// character too, is part of the program.
bool IsSpace(char c) { return c == ' ' || c == '\t'; }
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsSuffix(char c) { return c == '%' || c == '&' || c == '!' || c == '#' || c == '$'; }
/// A character that continues a name: a letter, a digit or a period.
bool IsNameChar(char c) { return IsLetter(c) || IsDigit(c) || c == '.'; }
char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

std::string UpperText(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = Upper(c);
  return out;
}

/// The word in capitals is `upper`; nothing is copied to find out.
bool IsUpperOf(std::string_view word, std::string_view upper) {
  if (word.size() != upper.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (Upper(word[i]) != upper[i]) return false;
  }
  return true;
}

std::string_view TrimSpace(std::string_view s) {
  while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
  return s;
}

std::string_view TrimSpaceRight(std::string_view s) {
  while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
  return s;
}

/// The words QuickBASIC 4.5 reserves: none of them can be a label, so
/// "CLS:" at the start of a line is the statement CLS, not a label.
constexpr std::string_view kReservedWords[] = {
    "ABS",      "ACCESS",   "ALIAS",   "AND",       "ANY",    "APPEND",  "AS",     "ASC",
    "ATN",      "BASE",     "BEEP",    "BINARY",    "BLOAD",  "BSAVE",   "BYVAL",  "CALL",
    "CALLS",    "CASE",     "CDBL",    "CDECL",     "CHAIN",  "CHDIR",   "CINT",   "CIRCLE",
    "CLEAR",    "CLNG",     "CLOSE",   "CLS",       "COLOR",  "COM",     "COMMON", "CONST",
    "COS",      "CSNG",     "CSRLIN",  "CVD",       "CVDMBF", "CVI",     "CVL",    "CVS",
    "CVSMBF",   "DATA",     "DECLARE", "DEF",       "DEFDBL", "DEFINT",  "DEFLNG", "DEFSNG",
    "DEFSTR",   "DIM",      "DO",      "DOUBLE",    "DRAW",   "ELSE",    "ELSEIF", "END",
    "ENVIRON",  "EOF",      "EQV",     "ERASE",     "ERDEV",  "ERL",     "ERR",    "ERROR",
    "EXIT",     "EXP",      "FIELD",   "FILEATTR",  "FILES",  "FIX",     "FOR",    "FRE",
    "FREEFILE", "FUNCTION", "GET",     "GOSUB",     "GOTO",   "IF",      "IMP",    "INP",
    "INPUT",    "INSTR",    "INT",     "INTEGER",   "IOCTL",  "IS",      "KEY",    "KILL",
    "LBOUND",   "LEN",      "LET",     "LINE",      "LIST",   "LOC",     "LOCAL",  "LOCATE",
    "LOCK",     "LOF",      "LOG",     "LONG",      "LOOP",   "LPOS",    "LPRINT", "LSET",
    "MKDIR",    "MOD",      "NAME",    "NEXT",      "NOT",    "OFF",     "ON",     "OPEN",
    "OPTION",   "OR",       "OUT",     "OUTPUT",    "PAINT",  "PALETTE", "PCOPY",  "PEEK",
    "PEN",      "PLAY",     "PMAP",    "POINT",     "POKE",   "POS",     "PRESET", "PRINT",
    "PSET",     "PUT",      "RANDOM",  "RANDOMIZE", "READ",   "REDIM",   "REM",    "RESET",
    "RESTORE",  "RESUME",   "RETURN",  "RMDIR",     "RND",    "RSET",    "RUN",    "SADD",
    "SCREEN",   "SEEK",     "SEG",     "SELECT",    "SETMEM", "SGN",     "SHARED", "SHELL",
    "SIGNAL",   "SIN",      "SINGLE",  "SLEEP",     "SOUND",  "SPC",     "SQR",    "STATIC",
    "STEP",     "STICK",    "STOP",    "STRIG",     "STRING", "SUB",     "SWAP",   "SYSTEM",
    "TAB",      "TAN",      "THEN",    "TIMER",     "TO",     "TROFF",   "TRON",   "TYPE",
    "UBOUND",   "UEVENT",   "UNLOCK",  "UNTIL",     "USING",  "VAL",     "VARPTR", "VARSEG",
    "VIEW",     "WAIT",     "WEND",    "WHILE",     "WIDTH",  "WINDOW",  "WRITE",  "XOR",
};

bool IsReserved(std::string_view upper_word) {
  return std::find(std::begin(kReservedWords), std::end(kReservedWords), upper_word) !=
         std::end(kReservedWords);
}

/// The canonical form of a piece of code: outside strings, letters in
/// capitals and every run of blanks and control characters one blank, none
/// at either end; strings (to their closing quote or the end of the line,
/// blanks included) as written.
std::string Canonical(std::string_view code) {
  std::string out;
  out.reserve(code.size());
  bool pending_space = false;
  for (std::size_t i = 0; i < code.size(); ++i) {
    char c = code[i];
    if (c == kQuote) {
      if (pending_space) out.push_back(' ');
      pending_space = false;
      std::size_t close = code.find(kQuote, i + 1);
      std::size_t end = close == std::string_view::npos ? code.size() : close + 1;
      out.append(code.substr(i, end - i));
      i = end - 1;
      continue;
    }
    if (IsSpace(c)) {
      pending_space = !out.empty();
      continue;
    }
    if (pending_space) out.push_back(' ');
    pending_space = false;
    out.push_back(Upper(c));
  }
  return out;
}

/// The same characters in UTF-8, as the boxes of a UTF-8 source's copy are.
constexpr std::string_view kUtf8TopLeft = "\u2554", kUtf8TopRight = "\u2557";
constexpr std::string_view kUtf8BottomLeft = "\u255A", kUtf8BottomRight = "\u255D";
constexpr std::string_view kUtf8Bar = "\u2550";

/// True for a whole-line remark that is the top (or bottom) edge of a
/// comment box: an apostrophe, a corner, bars, the other corner, in code
/// page 437 or in UTF-8.
bool IsBoxEdge(std::string_view line, unsigned char left, unsigned char right,
               std::string_view utf8_left, std::string_view utf8_right) {
  line = TrimSpace(line);
  if (line.size() < 3 || line[0] != kApostrophe) return false;
  line.remove_prefix(1);
  if (static_cast<unsigned char>(line.front()) == left &&
      static_cast<unsigned char>(line.back()) == right) {
    for (std::size_t i = 1; i + 1 < line.size(); ++i) {
      if (static_cast<unsigned char>(line[i]) != kBoxBar) return false;
    }
    return true;
  }
  if (!line.starts_with(utf8_left) || !line.ends_with(utf8_right) ||
      line.size() < utf8_left.size() + utf8_right.size()) {
    return false;
  }
  line.remove_prefix(utf8_left.size());
  line.remove_suffix(utf8_right.size());
  for (; !line.empty(); line.remove_prefix(kUtf8Bar.size())) {
    if (!line.starts_with(kUtf8Bar)) return false;
  }
  return true;
}

bool IsWholeLineRemark(std::string_view line) {
  line = TrimSpace(line);
  return !line.empty() && line[0] == kApostrophe;
}

/// Reads the statements of one line. The single-line IFs open on the line
/// are a stack: an ELSE belongs to the nearest of them whose THEN has no
/// ELSE yet, and the end of the line ends all of them.
class LineParser {
 public:
  LineParser(std::string_view line, long number, std::vector<ProgramStatement>& out)
      : s_(line), number_(number), out_(out) {}

  void Parse() {
    ReadLabel();
    while (true) {
      SkipSpace();
      if (i_ >= s_.size()) break;
      const char c = s_[i_];
      if (c == ':') {
        ++i_;
        branch_start_ = false;
        continue;
      }
      if (c == kApostrophe) {
        TakeRemark(s_.substr(i_ + 1), "'");
        break;
      }
      if (IsLetter(c)) {
        std::size_t word_end = WordEnd(i_);
        const std::string word = UpperText(s_.substr(i_, word_end - i_));
        if (word == "REM") {
          TakeRemark(s_.substr(word_end), "REM");
          break;
        }
        if (word == "ELSE") {
          i_ = word_end;
          TakeElse();
          continue;
        }
        if (word == "ELSEIF") {
          TakeElseIf(word_end);
          continue;
        }
        if (word == "IF" && TakeIf(word_end)) continue;
        if (word == "END" && TakeEndIf(word_end)) continue;
        if (word == "NEXT") {
          TakeNext(word_end);
          continue;
        }
        if (word == "DATA") {
          TakeData(word_end);
          continue;
        }
      }
      TakePlain();
    }
    while (!open_ifs_.empty()) {
      open_ifs_.pop_back();
      Emit(StatementKind::kEndIf, "");
    }
  }

 private:
  enum class Stop { kEnd, kColon, kRemark, kWord };
  struct Scan {
    Stop stop = Stop::kEnd;
    std::size_t at = 0;        // where the statement's code ends
    std::size_t word_end = 0;  // for kWord: the end of the word found
    std::string word;          // for kWord: the word found, in capitals
  };

  void Emit(StatementKind kind, std::string text) {
    out_.push_back(ProgramStatement{kind, std::move(text), number_});
  }

  void SkipSpace() {
    while (i_ < s_.size() && IsSpace(s_[i_])) ++i_;
  }

  /// The end of the word that starts at p with a letter: letters, digits
  /// and periods. A type character ends it: a reserved word cannot name a
  /// variable, so IF$ is the word IF and REM$ the word REM.
  std::size_t WordEnd(std::size_t p) const {
    while (p < s_.size() && IsNameChar(s_[p])) ++p;
    return p;
  }

  /// The end of the number that starts at p with a digit or a period:
  /// digits and periods, an exponent, a type suffix.
  std::size_t NumberEnd(std::size_t p) const {
    while (p < s_.size() && (IsDigit(s_[p]) || s_[p] == '.')) ++p;
    if (p < s_.size() && (Upper(s_[p]) == 'E' || Upper(s_[p]) == 'D')) {
      std::size_t q = p + 1;
      if (q < s_.size() && (s_[q] == '+' || s_[q] == '-')) ++q;
      if (q < s_.size() && IsDigit(s_[q])) {
        p = q;
        while (p < s_.size() && IsDigit(s_[p])) ++p;
      }
    }
    if (p < s_.size() && IsSuffix(s_[p]) && s_[p] != '$') ++p;
    return p;
  }

  /// Scans the code of one statement from p to its end: a colon or an
  /// apostrophe outside strings, the end of the line, or one of the words
  /// given (found as whole words outside strings).
  Scan ScanCode(std::size_t p, std::initializer_list<std::string_view> stop_words) const {
    Scan scan;
    while (p < s_.size()) {
      const char c = s_[p];
      if (c == kQuote) {
        std::size_t close = s_.find(kQuote, p + 1);
        p = close == std::string_view::npos ? s_.size() : close + 1;
        continue;
      }
      if (c == ':' || c == kApostrophe) {
        scan.stop = c == ':' ? Stop::kColon : Stop::kRemark;
        scan.at = p;
        return scan;
      }
      if (IsLetter(c)) {
        std::size_t end = WordEnd(p);
        const std::string_view word = s_.substr(p, end - p);
        for (std::string_view stop : stop_words) {
          if (IsUpperOf(word, stop)) {
            scan.stop = Stop::kWord;
            scan.at = p;
            scan.word_end = end;
            scan.word = std::string(stop);
            return scan;
          }
        }
        p = end;
        continue;
      }
      if (IsDigit(c) || c == '.') {
        p = NumberEnd(p);
        continue;
      }
      ++p;
    }
    scan.at = s_.size();
    return scan;
  }

  /// Inside a single-line IF an ELSE ends the statement before it.
  Scan ScanStatement(std::size_t p) const {
    if (open_ifs_.empty()) return ScanCode(p, {});
    return ScanCode(p, {"ELSE"});
  }

  /// A remark, to the end of the line. One with nothing in it (a lone
  /// apostrophe) says nothing and is no statement.
  void TakeRemark(std::string_view text, std::string_view mark) {
    text = TrimSpaceRight(text);
    if (!text.empty()) Emit(StatementKind::kRemark, std::string(mark) + std::string(text));
  }

  /// A line number or a label at the start of the line.
  void ReadLabel() {
    SkipSpace();
    if (i_ >= s_.size()) return;
    if (IsDigit(s_[i_])) {
      std::size_t end = i_;
      while (end < s_.size() && IsDigit(s_[end])) ++end;
      if (end == s_.size() || IsSpace(s_[end]) || s_[end] == ':') {
        Emit(StatementKind::kLabel, std::string(s_.substr(i_, end - i_)));
        i_ = end;
      }
      return;
    }
    if (!IsLetter(s_[i_])) return;
    std::size_t end = i_;
    while (end < s_.size() && IsNameChar(s_[end])) ++end;
    if (end == s_.size() || s_[end] != ':') return;
    std::string name = UpperText(s_.substr(i_, end - i_));
    if (IsReserved(name)) return;
    Emit(StatementKind::kLabel, std::move(name));
    i_ = end + 1;
  }

  /// ELSE: of the nearest single-line IF whose THEN has no ELSE yet (any
  /// single-line IF inside it ends here), or a block ELSE.
  void TakeElse() {
    std::size_t k = open_ifs_.size();
    while (k > 0 && open_ifs_[k - 1].in_else) --k;
    if (k > 0) {
      while (open_ifs_.size() > k) {
        open_ifs_.pop_back();
        Emit(StatementKind::kEndIf, "");
      }
      open_ifs_.back().in_else = true;
    }
    Emit(StatementKind::kElse, "");
    branch_start_ = !open_ifs_.empty();
  }

  void TakeElseIf(std::size_t word_end) {
    Scan scan = ScanCode(word_end, {"THEN"});
    Emit(StatementKind::kElseIf, Canonical(s_.substr(word_end, scan.at - word_end)));
    i_ = scan.stop == Stop::kWord ? scan.word_end : scan.at;
    branch_start_ = false;
  }

  /// IF condition THEN ..., IF condition GOTO ...: a block IF when nothing
  /// but a remark follows THEN (outside a single-line IF), else a
  /// single-line IF whose branches run to the end of the line. False when
  /// the statement has neither THEN nor GOTO (it is then read as plain).
  bool TakeIf(std::size_t word_end) {
    Scan scan = ScanCode(word_end, {"THEN", "GOTO"});
    if (scan.stop != Stop::kWord) return false;
    Emit(StatementKind::kIf, Canonical(s_.substr(word_end, scan.at - word_end)));
    if (scan.word == "GOTO") {
      open_ifs_.push_back(OpenIf{});
      i_ = scan.at;  // the GOTO is the branch's statement
      branch_start_ = false;
      return true;
    }
    i_ = scan.word_end;
    std::size_t rest = i_;
    while (rest < s_.size() && IsSpace(s_[rest])) ++rest;
    const bool block = rest == s_.size() || s_[rest] == kApostrophe;
    if (block && open_ifs_.empty()) {
      branch_start_ = false;
      return true;
    }
    open_ifs_.push_back(OpenIf{});
    branch_start_ = true;
    return true;
  }

  /// END IF, with any blanks between its words.
  bool TakeEndIf(std::size_t word_end) {
    std::size_t p = word_end;
    while (p < s_.size() && IsSpace(s_[p])) ++p;
    if (p == word_end || p >= s_.size() || !IsLetter(s_[p])) return false;
    std::size_t end = WordEnd(p);
    if (UpperText(s_.substr(p, end - p)) != "IF") return false;
    Emit(StatementKind::kEndIf, "");
    i_ = end;
    branch_start_ = false;
    return true;
  }

  /// NEXT and its counters, one NEXT each; the commas that count are those
  /// of the statement itself, outside strings.
  void TakeNext(std::size_t word_end) {
    Scan scan = ScanStatement(word_end);
    std::string_view counters = s_.substr(word_end, scan.at - word_end);
    std::size_t start = 0;
    bool in_string = false;
    for (std::size_t k = 0; k <= counters.size(); ++k) {
      if (k < counters.size()) {
        if (counters[k] == kQuote) in_string = !in_string;
        if (in_string || counters[k] != ',') continue;
      }
      Emit(StatementKind::kNext, Canonical(counters.substr(start, k - start)));
      start = k + 1;
    }
    i_ = scan.at;
    branch_start_ = false;
  }

  /// DATA: its items run to a colon outside quotes and are taken as
  /// written (an apostrophe there is data, and so is letter case).
  void TakeData(std::size_t word_end) {
    std::size_t p = word_end;
    bool in_string = false;
    for (; p < s_.size(); ++p) {
      if (s_[p] == kQuote) in_string = !in_string;
      if (!in_string && s_[p] == ':') break;
    }
    std::string_view items = TrimSpace(s_.substr(word_end, p - word_end));
    Emit(StatementKind::kStatement, items.empty() ? "DATA" : "DATA " + std::string(items));
    i_ = p;
    branch_start_ = false;
  }

  /// Any other statement. A bare line number as the first statement of a
  /// single-line IF's branch is a GOTO to it.
  void TakePlain() {
    Scan scan = ScanStatement(i_);
    std::string text = Canonical(s_.substr(i_, scan.at - i_));
    if (branch_start_ && !text.empty() &&
        std::all_of(text.begin(), text.end(), [](char c) { return IsDigit(c); })) {
      text = "GOTO " + text;
    }
    // Never stand still, whatever the scan found.
    if (scan.at == i_) {
      ++i_;
      return;
    }
    if (!text.empty()) Emit(StatementKind::kStatement, std::move(text));
    i_ = scan.at;
    branch_start_ = false;
  }

  struct OpenIf {
    bool in_else = false;
  };

  std::string_view s_;
  std::size_t i_ = 0;
  long number_;
  std::vector<ProgramStatement>& out_;
  std::vector<OpenIf> open_ifs_;
  /// True right after THEN or a single-line ELSE.
  bool branch_start_ = false;
};

}  // namespace

std::string Describe(const ProgramStatement& statement) {
  switch (statement.kind) {
    case StatementKind::kLabel:
      return "label " + statement.text;
    case StatementKind::kStatement:
      return statement.text;
    case StatementKind::kIf:
      return "IF " + statement.text + " THEN";
    case StatementKind::kElseIf:
      return "ELSEIF " + statement.text + " THEN";
    case StatementKind::kElse:
      return "ELSE";
    case StatementKind::kEndIf:
      return "END IF";
    case StatementKind::kNext:
      return statement.text.empty() ? "NEXT" : "NEXT " + statement.text;
    case StatementKind::kRemark:
      return statement.text;
  }
  return statement.text;
}

void ReadLineStatements(std::string_view line, long line_number,
                        std::vector<ProgramStatement>& out) {
  LineParser(line, line_number, out).Parse();
}

StatementStream::StatementStream(LineReader reader) : reader_(std::move(reader)) {}

void StatementStream::Fill(std::size_t n) {
  while (!at_end_ && ahead_.size() < n) {
    std::string line;
    if (!reader_(line)) {
      at_end_ = true;
      break;
    }
    ahead_.push_back(NumberedLine{std::move(line), ++lines_read_});
  }
}

std::optional<ProgramStatement> StatementStream::Next() {
  while (next_pending_ >= pending_.size()) {
    pending_.clear();
    next_pending_ = 0;
    Fill(1);
    if (ahead_.empty()) return std::nullopt;
    // A comment box (top edge, one remark line, bottom edge) is no part
    // of the program.
    if (IsBoxEdge(ahead_.front().text, kBoxTopLeft, kBoxTopRight, kUtf8TopLeft, kUtf8TopRight)) {
      Fill(3);
      if (ahead_.size() >= 3 && IsWholeLineRemark(ahead_[1].text) &&
          IsBoxEdge(ahead_[2].text, kBoxBottomLeft, kBoxBottomRight, kUtf8BottomLeft,
                    kUtf8BottomRight)) {
        ahead_.erase(ahead_.begin(), ahead_.begin() + 3);
        continue;
      }
    }
    ReadLineStatements(ahead_.front().text, ahead_.front().number, pending_);
    ahead_.pop_front();
  }
  return std::move(pending_[next_pending_++]);
}

}  // namespace strata
