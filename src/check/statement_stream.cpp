#include "check/statement_stream.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <utility>

#include "console/byte_scan.h"
#include "console/file_table.h"

namespace strata {
namespace {

constexpr char kQuote = '"';
constexpr char kApostrophe = '\'';
constexpr unsigned char kBoxTopLeft = 0xC9, kBoxTopRight = 0xBB;
constexpr unsigned char kBoxBottomLeft = 0xC8, kBoxBottomRight = 0xBC;
constexpr unsigned char kBoxBar = 0xCD;

/// What a byte is to the reader, one bit for each class it is in.
enum : unsigned char { kBlankClass = 1, kLetterClass = 2, kDigitClass = 4, kPeriodClass = 8 };

constexpr std::array<unsigned char, 256> kClasses = [] {
  std::array<unsigned char, 256> classes{};
  classes[' '] = classes['\t'] = kBlankClass;
  for (int c = 'A'; c <= 'Z'; ++c) classes[c] = classes[c - 'A' + 'a'] = kLetterClass;
  for (int c = '0'; c <= '9'; ++c) classes[c] = kDigitClass;
  classes['.'] = kPeriodClass;
  return classes;
}();

bool InClass(char c, unsigned char classes) {
  return (kClasses[static_cast<unsigned char>(c)] & classes) != 0;
}

/// Blanks and tabs separate words and carry no meaning of their own
/// outside strings, remarks and DATA. Every other byte, a control
/// character too, is part of the program.
bool IsSpace(char c) { return InClass(c, kBlankClass); }
bool IsLetter(char c) { return InClass(c, kLetterClass); }
bool IsDigit(char c) { return InClass(c, kDigitClass); }
bool IsSuffix(char c) { return c == '%' || c == '&' || c == '!' || c == '#' || c == '$'; }
/// A character that continues a name: a letter, a digit or a period.
bool IsNameChar(char c) { return InClass(c, kLetterClass | kDigitClass | kPeriodClass); }
char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

/// Whether a word starting with c may be one of the words a line's
/// statements are read apart by (REM, ELSE, ELSEIF, IF, END IF, NEXT, DATA).
bool StartsMarkedWord(char c) {
  switch (Upper(c)) {
    case 'D':
    case 'E':
    case 'I':
    case 'N':
    case 'R':
      return true;
    default:
      return false;
  }
}

/// The quotes, colons and apostrophes: where a statement, a string or a
/// remark may begin or end.
constexpr ByteSet kMarks = ByteSet::Of("\":'");
constexpr ByteSet kBlanks = ByteSet::Of(" \t");

/// Where the first quote, colon or apostrophe at or after p stands, or the
/// size of s when there is none.
std::size_t FindMark(std::string_view s, std::size_t p) { return FindByte<kMarks>(s, p); }

/// The number of blanks and tabs at the start of s.
std::size_t LeadingBlanks(std::string_view s) {
  if (s.empty() || !IsSpace(s[0])) return 0;
  return FindByteOutside<kBlanks>(s, 1);
}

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

/// The canonical form of a piece of code, appended to out: outside strings,
/// letters in capitals and every run of blanks and tabs one blank, none at
/// either end; strings (to their closing quote or the end of the line,
/// blanks included) as written.
void AppendCanonical(std::string_view code, std::string& out) {
  const std::size_t start = out.size();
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
      pending_space = out.size() > start;
      continue;
    }
    if (pending_space) out.push_back(' ');
    pending_space = false;
    out.push_back(Upper(c));
  }
}

/// The code whose canonical form is that of the code given, without the
/// blanks at its ends that the form drops: those at its start, and those
/// at its end unless a string left open (to the end of the line) holds
/// them.
std::string_view CanonicalCode(std::string_view code, bool open_string) {
  code.remove_prefix(LeadingBlanks(code));
  return open_string ? code : TrimSpaceRight(code);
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
  LineParser(std::string_view line, long number, std::vector<StatementRead>& out,
             std::vector<OpenSingleIf>& open_ifs)
      : s_(line), number_(number), out_(out), open_ifs_(open_ifs) {
    open_ifs_.clear();
  }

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
      // The words read apart here start with D, E, I, N or R: a statement
      // starting with another letter is plain, its word unmeasured (clean of
      // the 50,000-line bench program: 139.8 M instructions, 141.8 M measuring it).
      if (StartsMarkedWord(c)) {
        std::size_t word_end = WordEnd(i_);
        const std::string_view word = s_.substr(i_, word_end - i_);
        if (IsUpperOf(word, "REM")) {
          TakeRemark(s_.substr(word_end), "REM");
          break;
        }
        if (IsUpperOf(word, "ELSE")) {
          i_ = word_end;
          TakeElse();
          continue;
        }
        if (IsUpperOf(word, "ELSEIF")) {
          TakeElseIf(word_end);
          continue;
        }
        if (IsUpperOf(word, "IF") && TakeIf(word_end)) continue;
        if (IsUpperOf(word, "END") && TakeEndIf(word_end)) continue;
        if (IsUpperOf(word, "NEXT")) {
          TakeNext(word_end);
          continue;
        }
        if (IsUpperOf(word, "DATA")) {
          TakeData(word_end);
          continue;
        }
      }
      TakePlain();
    }
    while (!open_ifs_.empty()) {
      open_ifs_.pop_back();
      Emit(StatementKind::kEndIf);
    }
  }

 private:
  enum class Stop { kEnd, kColon, kRemark, kWord };
  struct Scan {
    Stop stop = Stop::kEnd;
    std::size_t at = 0;        // where the statement's code ends
    std::size_t word_end = 0;  // for kWord: the end of the word found
    std::string_view word;     // for kWord: the word found, in capitals
    bool open_string = false;  // for kEnd: a string runs to the end of the line
  };

  /// A statement whose text is prefix and the canonical form of code
  /// (code that ends in a string left open when open_string).
  void EmitCode(StatementKind kind, std::string_view code, bool open_string,
                std::string_view prefix = {}) {
    out_.push_back(StatementRead{kind, TextForm::kCanonical, prefix,
                                 CanonicalCode(code, open_string), number_});
  }
  /// A statement whose text is prefix and written as written.
  void Emit(StatementKind kind, std::string_view prefix = {}, std::string_view written = {}) {
    out_.push_back(StatementRead{kind, TextForm::kAsWritten, prefix, written, number_});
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
      // Words and numbers hold no mark: with no word to stop at, the scan
      // goes from mark to mark.
      if (stop_words.size() == 0) p = FindMark(s_, p);
      if (p == s_.size()) break;
      const char c = s_[p];
      if (c == kQuote) {
        std::size_t close = s_.find(kQuote, p + 1);
        if (close == std::string_view::npos) {
          scan.open_string = true;
          break;
        }
        p = close + 1;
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
            scan.word = stop;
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
    if (!text.empty()) Emit(StatementKind::kRemark, mark, text);
  }

  /// A line number or a label at the start of the line.
  void ReadLabel() {
    SkipSpace();
    if (i_ >= s_.size()) return;
    if (IsDigit(s_[i_])) {
      std::size_t end = i_;
      while (end < s_.size() && IsDigit(s_[end])) ++end;
      if (end == s_.size() || IsSpace(s_[end]) || s_[end] == ':') {
        EmitCode(StatementKind::kLabel, s_.substr(i_, end - i_), false);
        i_ = end;
      }
      return;
    }
    if (!IsLetter(s_[i_])) return;
    std::size_t end = i_;
    while (end < s_.size() && IsNameChar(s_[end])) ++end;
    if (end == s_.size() || s_[end] != ':') return;
    if (IsReserved(UpperText(s_.substr(i_, end - i_)))) return;
    EmitCode(StatementKind::kLabel, s_.substr(i_, end - i_), false);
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
        Emit(StatementKind::kEndIf);
      }
      open_ifs_.back().in_else = true;
    }
    Emit(StatementKind::kElse);
    branch_start_ = !open_ifs_.empty();
  }

  void TakeElseIf(std::size_t word_end) {
    Scan scan = ScanCode(word_end, {"THEN"});
    EmitCode(StatementKind::kElseIf, s_.substr(word_end, scan.at - word_end), scan.open_string);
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
    EmitCode(StatementKind::kIf, s_.substr(word_end, scan.at - word_end), false);
    if (scan.word == "GOTO") {
      open_ifs_.push_back(OpenSingleIf{});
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
    open_ifs_.push_back(OpenSingleIf{});
    branch_start_ = true;
    return true;
  }

  /// END IF, with any blanks between its words.
  bool TakeEndIf(std::size_t word_end) {
    std::size_t p = word_end;
    while (p < s_.size() && IsSpace(s_[p])) ++p;
    if (p == word_end || p >= s_.size() || !IsLetter(s_[p])) return false;
    std::size_t end = WordEnd(p);
    if (!IsUpperOf(s_.substr(p, end - p), "IF")) return false;
    Emit(StatementKind::kEndIf);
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
      EmitCode(StatementKind::kNext, counters.substr(start, k - start),
               k == counters.size() && in_string);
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
    Emit(StatementKind::kStatement, items.empty() ? "DATA" : "DATA ", items);
    i_ = p;
    branch_start_ = false;
  }

  /// Any other statement. A bare line number as the first statement of a
  /// single-line IF's branch is a GOTO to it.
  void TakePlain() {
    Scan scan = ScanStatement(i_);
    // The canonical form of digits alone is those digits.
    const std::string_view code = CanonicalCode(s_.substr(i_, scan.at - i_), scan.open_string);
    const bool jump = branch_start_ && !code.empty() &&
                      std::all_of(code.begin(), code.end(), [](char c) { return IsDigit(c); });
    // Never stand still, whatever the scan found.
    if (scan.at == i_) {
      ++i_;
      return;
    }
    if (!code.empty())
      EmitCode(StatementKind::kStatement, code, scan.open_string, jump ? "GOTO " : "");
    i_ = scan.at;
    branch_start_ = false;
  }

  std::string_view s_;
  std::size_t i_ = 0;
  long number_;
  std::vector<StatementRead>& out_;
  std::vector<OpenSingleIf>& open_ifs_;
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

void MakeText(const StatementRead& statement, std::string& text) {
  text.assign(statement.prefix);
  if (statement.form == TextForm::kCanonical) {
    AppendCanonical(statement.code, text);
  } else {
    text.append(statement.code);
  }
}

ProgramStatement Written(const StatementRead& statement) {
  ProgramStatement written{statement.kind, {}, statement.line};
  MakeText(statement, written.text);
  return written;
}

bool SameStatement(const StatementRead& a, const StatementRead& b, std::string& text_a,
                   std::string& text_b) {
  if (a.kind != b.kind) return false;
  // Bytes alike make texts alike; most statements of a cleaned copy are
  // written as in their source, and are told so without a text made
  // (clean of the 50,000-line bench program: 138 M instructions, 181 M without).
  if (a.form == b.form && a.prefix == b.prefix && a.code == b.code) return true;
  MakeText(a, text_a);
  MakeText(b, text_b);
  return text_a == text_b;
}

void ReadLineStatements(std::string_view line, long line_number,
                        std::vector<ProgramStatement>& out) {
  std::vector<StatementRead> read;
  std::vector<OpenSingleIf> open_ifs;
  LineParser(line, line_number, read, open_ifs).Parse();
  for (const StatementRead& statement : read) out.push_back(Written(statement));
}

StatementStream::StatementStream(LineReader reader)
    : source_(LineSource::Read([reader = std::move(reader)](std::string_view& line, std::string& buffer) {
        if (!reader(buffer)) return false;
        line = buffer;
        return true;
      })) {}

bool LineSource::operator()(std::string_view& line, std::string& buffer) {
  if (files_ == nullptr) return read_(line, buffer);
  if (files_->AtEnd(number_)) return false;
  line = files_->NextLine(number_, buffer);
  return true;
}

StatementStream::StatementStream(LineSource source) : source_(std::move(source)) {}

void StatementStream::Fill(std::size_t n) {
  while (!at_end_ && held_ < n) {
    const std::size_t slot = (first_ + held_) & (kHeld - 1);
    // A line held stays while the next is read: it is kept in its buffer.
    for (std::size_t k = 0; k < held_; ++k) {
      const std::size_t held = (first_ + k) & (kHeld - 1);
      if (lines_[held].data() != buffers_[held].data()) {
        buffers_[held].assign(lines_[held]);
        lines_[held] = buffers_[held];
      }
    }
    if (!source_(lines_[slot], buffers_[slot])) {
      at_end_ = true;
      break;
    }
    numbers_[slot] = ++lines_read_;
    ++held_;
  }
}

std::optional<std::string_view> StatementStream::UpcomingLine() {
  if (upcoming_ready_) return upcoming_;
  if (next_pending_ < pending_.size()) return std::nullopt;
  // The statements of the first line held have all been handed out.
  if (first_read_) Drop(1);
  first_read_ = false;
  pending_.clear();
  next_pending_ = 0;
  if (held_ == 0) {
    // No line is held while the next is read: it is read into its slot
    // straight (clean of the 50,000-line bench program: the check's thread
    // 57.5 M instructions, 62.3 M through Fill).
    if (at_end_ || !source_(lines_[first_], buffers_[first_])) {
      at_end_ = true;
      return std::nullopt;
    }
    numbers_[first_] = ++lines_read_;
    held_ = 1;
  }
  // What a line says does not hang on the blanks it starts with.
  upcoming_ = Held(0);
  upcoming_.remove_prefix(LeadingBlanks(upcoming_));
  upcoming_ready_ = true;
  return upcoming_;
}

bool StatementStream::StartsCommentBox(std::string_view line) {
  return !line.empty() && line[0] == kApostrophe &&
         IsBoxEdge(line, kBoxTopLeft, kBoxTopRight, kUtf8TopLeft, kUtf8TopRight);
}

bool StatementStream::ReadsAs(std::string_view line, const StatementRead& statement) {
  switch (statement.kind) {
    case StatementKind::kStatement:
      // Its code holds no colon, apostrophe or word that would end it
      // (the statement ended there), no blank at either end (a canonical
      // code has none, but for an open string's); a line that starts with
      // a letter or a mark reads it whole.
      return statement.form == TextForm::kCanonical && statement.prefix.empty() &&
             !line.empty() && !IsDigit(line[0]) && line == statement.code;
    case StatementKind::kIf:
      // IF, its condition, THEN: the scan of the condition finds the same
      // first THEN as it found in the source.
      return line.size() == statement.code.size() + 8 && line.starts_with("IF ") &&
             line.ends_with(" THEN") && !statement.code.empty() &&
             line.substr(3, statement.code.size()) == statement.code;
    case StatementKind::kElse:
      return line == "ELSE";
    case StatementKind::kEndIf:
      return line == "END IF";
    default:
      return false;
  }
}

const StatementRead* StatementStream::Next() {
  const StatementRead* next = Peek();
  if (next != nullptr) ++next_pending_;
  return next;
}

const StatementRead* StatementStream::Peek() {
  while (next_pending_ >= pending_.size()) {
    const std::optional<std::string_view> upcoming = UpcomingLine();
    if (!upcoming) return nullptr;
    std::string_view line = *upcoming;
    upcoming_ready_ = false;
    // A comment box (top edge, one remark line, bottom edge) is no part
    // of the program.
    if (StartsCommentBox(line)) {
      Fill(3);
      if (held_ >= 3 && IsWholeLineRemark(Held(1)) &&
          IsBoxEdge(Held(2), kBoxBottomLeft, kBoxBottomRight, kUtf8BottomLeft, kUtf8BottomRight)) {
        Drop(3);
        continue;
      }
      // The line was kept in its buffer while the lines after it were read.
      line = Held(0);
      line.remove_prefix(LeadingBlanks(line));
    }
    LineParser(line, numbers_[first_], pending_, open_ifs_).Parse();
    first_read_ = true;
  }
  return &pending_[next_pending_];
}

}  // namespace strata
