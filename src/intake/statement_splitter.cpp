#include "intake/statement_splitter.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "console/text_rules.h"
#include "console/words.h"

namespace strata {
namespace {

constexpr std::size_t kNone = std::string_view::npos;

/// The line without its outer blanks; blanks at the end that stand inside a
/// string left open there belong to the string and stay.
std::string_view TrimBlanks(std::string_view s) {
  const std::size_t first = LeadingBlanks(s);
  if (first == s.size()) return {};
  return TrimEndOutsideString(s.substr(first));
}

/// The flags (the high bit of a byte) of the bytes of `word` that are a
/// double quote, an apostrophe or a colon: the only bytes that decide where
/// a line is cut.
inline uint64_t MarksIn(uint64_t word) {
  constexpr uint64_t kOnes = 0x0101010101010101ULL;
  constexpr uint64_t kLows = kOnes * 0x7F;
  // The high bit of a byte of non_zero(x) is set when that byte of x is not zero.
  const auto non_zero = [](uint64_t x) { return ((x & kLows) + kLows) | x; };
  const uint64_t other = non_zero(word ^ (kOnes * '"')) & non_zero(word ^ (kOnes * '\'')) &
                         non_zero(word ^ (kOnes * ':'));
  return ~other & ~kLows;
}

/// The offset of the first double quote, apostrophe or colon at or after
/// `from` (the text's length when there is none). Eight bytes are looked at
/// in one step; the last step of a line ends at its last byte.
std::size_t NextMark(std::string_view s, std::size_t from) {
  std::size_t at = from;
#if defined(__SSE2__)
  // Where the processor compares sixteen bytes at once, lines of sixteen
  // bytes and more are looked at in steps of sixteen.
  if (s.size() >= 16) {
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i apostrophe = _mm_set1_epi8('\'');
    const __m128i colon = _mm_set1_epi8(':');
    const auto marks_at = [&](std::size_t i) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.data() + i));
      const __m128i found = _mm_or_si128(
          _mm_or_si128(_mm_cmpeq_epi8(bytes, quote), _mm_cmpeq_epi8(bytes, apostrophe)),
          _mm_cmpeq_epi8(bytes, colon));
      return static_cast<unsigned>(_mm_movemask_epi8(found));
    };
    for (; at + 16 <= s.size(); at += 16) {
      if (const unsigned marks = marks_at(at); marks != 0) {
        return at + static_cast<std::size_t>(std::countr_zero(marks));
      }
    }
    if (at == s.size()) return at;
    const std::size_t last = s.size() - 16;
    const unsigned marks = marks_at(last) >> (at - last);
    return marks == 0 ? s.size() : at + static_cast<std::size_t>(std::countr_zero(marks));
  }
#endif
  if constexpr (std::endian::native == std::endian::little) {
    if (s.size() >= 8) {
      uint64_t word;
      for (; at + 8 <= s.size(); at += 8) {
        std::memcpy(&word, s.data() + at, sizeof word);
        if (const uint64_t marks = MarksIn(word); marks != 0) {
          return at + static_cast<std::size_t>(std::countr_zero(marks)) / 8;
        }
      }
      if (at == s.size()) return at;
      // The eight bytes that end the line, without those before `at`.
      const std::size_t last = s.size() - 8;
      std::memcpy(&word, s.data() + last, sizeof word);
      const uint64_t marks = MarksIn(word) >> (8 * (at - last));
      return marks == 0 ? s.size() : at + static_cast<std::size_t>(std::countr_zero(marks)) / 8;
    }
  }
  while (at < s.size() && s[at] != '"' && s[at] != '\'' && s[at] != ':') ++at;
  return at;
}

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

/// The statement proper: past its indentation (blanks and tabs alike) and
/// a line number.
std::string_view StatementWords(std::string_view s) {
  s.remove_prefix(IndentOf(s));
  return s.substr(PastLineNumber(s));
}

/// The words that make a whole statement by themselves. Before a colon at
/// the start of a line they are that statement; any other word there is
/// taken for a line label, since a kept colon never changes the program
/// (at worst it adds an empty statement) and a dropped one turns a label
/// into a call.
constexpr std::string_view kWholeStatements[] = {
    "BEEP",  "CLEAR",  "CLOSE",   "CLS",    "DATA",   "DO",      "ELSE",   "END",
    "FILES", "LOCATE", "LOOP",    "LPRINT", "NEXT",   "PALETTE", "PRINT",  "RANDOMIZE",
    "REM",   "RESET",  "RESTORE", "RESUME", "RETURN", "RUN",     "SHELL",  "SLEEP",
    "STOP",  "SYSTEM", "TROFF",   "TRON",   "VIEW",   "WEND",    "WINDOW", "WRITE",
};

/// True when the text is a QuickBASIC line label: a letter followed by
/// letters, digits and periods, and not a statement of its own.
bool IsLabelName(std::string_view name) {
  if (name.empty() || !IsLetter(name[0])) return false;
  for (char c : name) {
    if (!IsNameCharacter(c)) return false;
  }
  // The name is all name characters: it begins with the word only when it
  // is the word.
  return std::none_of(std::begin(kWholeStatements), std::end(kWholeStatements),
                      [name](std::string_view word) { return BeginsWithWord(name, word); });
}

/// The text begins with a digit behind its blanks and tabs.
bool BeginsWithDigit(std::string_view s) {
  const std::size_t at = IndentOf(s);
  return at < s.size() && s[at] >= '0' && s[at] <= '9';
}

/// The text without blanks or tabs at either end.
std::string_view TrimIndentAndEnd(std::string_view s) {
  s.remove_prefix(IndentOf(s));
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

/// The statement begins with IF, or with ELSE followed by IF: everything
/// behind its THEN to the end of the line belongs to it.
bool BeginsWithIf(std::string_view words) {
  if (BeginsWithWord(words, "IF")) return true;
  if (!BeginsWithWord(words, "ELSE")) return false;
  words.remove_prefix(4);
  return BeginsWithWord(words.substr(IndentOf(words)), "IF");
}

/// What the first word of a statement means to the splitter.
enum class Opening { kOther, kIf, kRem, kNext };

/// The first letter tells most statements at once: only IF, ELSE IF, REM
/// and NEXT are cut by rules of their own.
Opening OpeningOf(std::string_view words) {
  if (words.empty()) return Opening::kOther;
  switch (AsCapital(words[0])) {
    case 'I':
    case 'E':
      return BeginsWithIf(words) ? Opening::kIf : Opening::kOther;
    case 'R':
      return BeginsWithWord(words, "REM") ? Opening::kRem : Opening::kOther;
    case 'N':
      return BeginsWithWord(words, "NEXT") ? Opening::kNext : Opening::kOther;
    default:
      return Opening::kOther;
  }
}

/// Where the statement that begins at `from` ends: the first colon outside
/// a string and ahead of a remark, kNone when the statement runs to the
/// end of the line. A double quote without its partner makes the rest of
/// the line a string.
std::size_t StatementEnd(std::string_view s, std::size_t from) {
  for (std::size_t at = NextMark(s, from); at < s.size(); at = NextMark(s, at + 1)) {
    if (s[at] == '\'') return kNone;
    if (s[at] == ':') return at;
    // A string: its colons and apostrophes do not count.
    at = s.find('"', at + 1);
    if (at == kNone) return kNone;
  }
  return kNone;
}

/// The offset of the remark in the text (an apostrophe outside a string),
/// kNone when there is none.
std::size_t RemarkStart(std::string_view s) {
  for (std::size_t at = NextMark(s, 0); at < s.size(); at = NextMark(s, at + 1)) {
    if (s[at] == '\'') return at;
    if (s[at] == '"') {
      at = s.find('"', at + 1);
      if (at == kNone) return kNone;
    }
  }
  return kNone;
}

/// True when a colon in the text is followed, behind blanks and tabs, by a
/// digit.
bool AnyColonBeforeADigit(std::string_view s) {
  for (std::size_t at = s.find(':'); at != kNone; at = s.find(':', at + 1)) {
    const std::size_t next = at + 1 + IndentOf(s.substr(at + 1));
    if (next < s.size() && s[next] >= '0' && s[next] <= '9') return true;
  }
  return false;
}

/// Where the IF's head ends: the first THEN or GOTO outside strings
/// (IF cond GOTO n has no THEN), kNone when there is neither.
std::size_t HeadEnd(std::string_view code) {
  bool in_string = false;
  for (std::size_t at = 0; at < code.size(); ++at) {
    if (code[at] == '"') in_string = !in_string;
    if (!in_string && (WordAt(code, at, "THEN") || WordAt(code, at, "GOTO"))) return at;
  }
  return kNone;
}

class Splitter {
 public:
  Splitter(std::string_view line, int16_t& flag, StatementSink& sink)
      : line_text_(line),
        rest_(TrimBlanks(line)),
        flag_(flag),
        sink_(sink),
        statement_(sink.Room()) {}

  void Split() {
    if (rest_.empty()) return;
    const std::string_view words = rest_.substr(IndentOf(rest_));
    // A comment line, also one indented with tabs or a REM line, is handed
    // whole. A lone apostrophe says nothing and vanishes.
    if (words.starts_with('\'') || BeginsWithWord(words, "REM")) {
      flag_ = 1;
      if (rest_ != "'") HandLine();
      return;
    }
    // The first statement's words are past the line's indentation, found
    // above, and a line number.
    std::string_view statement = words.substr(PastLineNumber(words));
    for (std::size_t from = 0;;) {
      const std::string_view piece = rest_.substr(from);
      const Opening opening = OpeningOf(statement);
      if (opening == Opening::kIf) return IfStatement(from);
      if (opening == Opening::kRem) return Hand(piece);
      std::size_t end = StatementEnd(rest_, from);
      // A line that ends with a colon is handed as it stands: it may be a
      // label alone, and cutting it would gain nothing.
      // So is a line where a statement behind a colon begins with a digit:
      // on a line of its own it would be a line number, and the statement
      // ahead of it, left in front, could become a label.
      // (Asked at the first cut only: a line without one is handed whole.)
      if (from == 0 && end != kNone && (rest_.back() == ':' || CutBeforeADigit())) end = kNone;
      if (end == kNone) {
        if (opening == Opening::kNext) return Next(piece);
        return from == 0 ? HandLine() : Hand(piece);
      }
      std::string_view text = rest_.substr(from, end - from);
      // A label at the start of the line (also one with blanks before its
      // colon) is handed with its colon.
      if (from == 0 && IsLabelName(TrimIndentAndEnd(text))) text = rest_.substr(0, end + 1);
      if (opening == Opening::kNext) {
        Next(text);
      } else {
        HandCut(text);
      }
      from = end + 1;
      statement = StatementWords(rest_.substr(from));
    }
  }

 private:
  // True when the line would be cut at a colon whose next statement
  // begins with a digit (cuts end where an IF or a REM begins).
  bool CutBeforeADigit() const {
    // Most lines have no colon before a digit at all.
    if (!AnyColonBeforeADigit(rest_)) return false;
    for (std::size_t from = 0;;) {
      const std::string_view statement = StatementWords(rest_.substr(from));
      if (BeginsWithIf(statement) || BeginsWithWord(statement, "REM")) return false;
      const std::size_t end = StatementEnd(rest_, from);
      if (end == kNone) return false;
      if (BeginsWithDigit(rest_.substr(end + 1))) return true;
      from = end + 1;
    }
  }

  void Hand(std::string_view text) {
    statement_.assign(text);
    sink_.Take(statement_);
  }

  // A statement cut at a colon: every string in it is closed, so the
  // blanks at its end stand outside any string and go.
  void HandCut(std::string_view text) {
    statement_.assign(text);
    const std::size_t blanks = LeadingBlanks(text);
    std::size_t end = text.size();
    while (end > blanks && text[end - 1] == ' ') --end;
    sink_.TakeTrimmed(statement_, blanks, end - blanks);
  }

  // The whole line, as read, is one statement, handed with its outer
  // blanks measured.
  void HandLine() {
    const auto blanks = static_cast<std::size_t>(rest_.data() - line_text_.data());
    statement_.assign(line_text_);
    sink_.TakeTrimmed(statement_, blanks, rest_.size());
  }

  // An IF keeps the rest of the line: a single-line IF is expanded or
  // listed whole by the structure engine. A block IF followed by a comment
  // is cut after THEN and the character behind it; the comment follows as
  // a comment line. An IF whose head ends ahead of its last word (at a
  // GOTO or an earlier THEN) is a single-line IF.
  void IfStatement(std::size_t from) {
    const std::string_view piece = rest_.substr(from);
    // Most IF lines hold no apostrophe at all, so no remark either.
    const std::size_t remark = piece.find('\'') == kNone ? kNone : RemarkStart(piece);
    if (remark != kNone) {
      std::string_view code = piece.substr(0, remark);
      while (!code.empty() && (code.back() == ' ' || code.back() == '\t')) code.remove_suffix(1);
      if (code.size() >= 4 && HeadEnd(code) == code.size() - 4 &&
          WordAt(code, code.size() - 4, "THEN")) {
        Hand(piece.substr(0, std::min(code.size() + 1, piece.size())));
        flag_ = 1;
        const std::string_view comment = piece.substr(remark);
        if (comment != "'") Hand(comment);
        return;
      }
    }
    if (from == 0) return HandLine();
    Hand(piece);
  }

  // NEXT with several counters: one NEXT per counter. The commas that count
  // are those of the NEXT statement itself, outside strings and ahead of a
  // remark or a colon; the last NEXT keeps whatever follows.
  void Next(std::string_view text) {
    bool in_string = false;
    std::size_t piece = 0;
    bool cut = false;
    for (std::size_t at = 0; at < text.size(); ++at) {
      const char c = text[at];
      if (c == '"') {
        in_string = !in_string;
      } else if (!in_string && (c == '\'' || c == ':')) {
        break;
      } else if (!in_string && c == ',') {
        statement_.assign(cut ? "NEXT " : "");
        statement_.append(text.substr(piece, at - piece));
        sink_.Take(statement_);
        piece = at + 1;
        cut = true;
      }
    }
    statement_.assign(cut ? "NEXT " : "");
    statement_.append(text.substr(piece));
    sink_.Take(statement_);
  }

  std::string_view line_text_;
  std::string_view rest_;
  int16_t& flag_;
  StatementSink& sink_;
  std::string& statement_;
};

}  // namespace

void SplitLine(std::string_view line, int16_t& CommentLineFlag, StatementSink& sink) {
  Splitter(line, CommentLineFlag, sink).Split();
}

}  // namespace strata
