#include "intake/statement_splitter.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "basic/block_keywords.h"
#include "basic/cut_statement.h"
#include "basic/words.h"
#include "console/byte_scan.h"
#include "console/text_rules.h"

namespace strata {
namespace {

constexpr std::size_t kNone = std::string_view::npos;

/// The bytes that decide where a line is cut: double quotes, apostrophes
/// and colons.
constexpr ByteSet kCutMarks = ByteSet::Of("\"':");

/// The apostrophe alone: where a remark may begin.
constexpr ByteSet kApostrophes = ByteSet::Of("'");

/// The double quotes, apostrophes and colons of a text from an offset on,
/// taken one after the other; each byte is looked at once.
class Marks {
 public:
  Marks(std::string_view s, std::size_t from)
      : s_(s), base_(from), marks_(ScanAt<kCutMarks>(s, from)) {}

  /// The offset of the next mark, the text's length when there is none.
  std::size_t Next() {
    while (marks_ == 0) {
      base_ += 16;
      if (base_ >= s_.size()) return s_.size();
      marks_ = ScanAt<kCutMarks>(s_, base_);
    }
    const std::size_t at = base_ + static_cast<std::size_t>(std::countr_zero(marks_));
    marks_ &= marks_ - 1;
    return at;
  }

  /// Takes the marks of a string whose opening quote was the last mark
  /// taken, up to its closing quote; false when the string is left open.
  bool PassString() {
    for (std::size_t at = Next(); at < s_.size(); at = Next()) {
      if (s_[at] == '"') return true;
    }
    return false;
  }

 private:
  std::string_view s_;
  std::size_t base_;
  unsigned marks_;
};

/// The colons at which a line is cut, one after the other: those outside
/// double-quoted strings and ahead of a remark. A double quote without its
/// partner makes the rest of the line a string.
class Cuts {
 public:
  /// The cuts from `from` on, an offset outside strings.
  Cuts(std::string_view s, std::size_t from) : s_(s), marks_(s, from) {}

  /// The next cut, kNone when the statement runs to the end of the line
  /// (then there is no further cut).
  // Inlined where it is asked: 3 % of the clean job's instructions, 2 % of print's.
  [[gnu::always_inline]] std::size_t Next() {
    for (std::size_t at = marks_.Next(); at < s_.size(); at = marks_.Next()) {
      if (s_[at] == ':') return at;
      if (s_[at] == '\'' || !marks_.PassString()) break;
    }
    return kNone;
  }

 private:
  std::string_view s_;
  Marks marks_;
};

/// The offset of the remark in the text from `from` on (an apostrophe
/// outside a string), kNone when there is none.
std::size_t RemarkStart(std::string_view s, std::size_t from) {
  Marks marks(s, from);
  for (std::size_t at = marks.Next(); at < s.size(); at = marks.Next()) {
    if (s[at] == '\'') return at;
    if (s[at] == '"' && !marks.PassString()) break;
  }
  return kNone;
}

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

/// Where the statement proper begins: past its indentation (blanks and
/// tabs alike) and a line number.
std::size_t StatementWordsAt(std::string_view s) {
  const std::size_t indent = IndentOf(s);
  return indent + PastLineNumber(s.substr(indent));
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

/// The length of the ELSE or END IF that begins the statement, 0 when it
/// begins with neither.
std::size_t ElseOrEndIf(std::string_view words) {
  if (BeginsWithWord(words, "ELSE")) return 4;
  return BeginsWithWord(words, "END IF") ? 6 : 0;
}

/// The statement begins with IF, or with ELSE or END IF followed by IF:
/// everything behind its THEN to the end of the line belongs to it.
bool BeginsWithIf(std::string_view words) {
  if (BeginsWithWord(words, "IF")) return true;
  const std::size_t before = ElseOrEndIf(words);
  if (before == 0) return false;
  words.remove_prefix(before);
  return BeginsWithWord(words.substr(IndentOf(words)), "IF");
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

/// The statement begins with END IF, ELSE or ELSEIF ... THEN, and behind
/// it, without a colon, stands a statement that keeps the rest of the line
/// (a REM, an IF, or one of these again). The rest stays with it as
/// written: cut at a colon, a remark would lose its tail or an IF the
/// statements behind its THEN.
bool TakesTheRest(std::string_view words) {
  std::size_t after = 0;
  if (BeginsWithWord(words, "ELSEIF")) {
    after = HeadEnd(words);
    if (after == kNone) return false;
    after += 4;
  } else if (BeginsWithWord(words, "ELSE")) {
    after = 4;
  } else if (BeginsWithWord(words, "END IF")) {
    after = 6;
  } else {
    return false;
  }
  words.remove_prefix(after);
  words.remove_prefix(IndentOf(words));
  return BeginsWithWord(words, "REM") || BeginsWithIf(words) || TakesTheRest(words);
}

/// What the first word of a statement means to the splitter.
enum class Opening { kOther, kIf, kRem, kNext, kRest };

/// The first letter tells most statements at once: only IF, ELSE, END IF,
/// REM and NEXT are cut by rules of their own.
// Inlined where it is asked: 1 % of the clean job's instructions, 0.5 % of print's.
[[gnu::always_inline]] inline Opening OpeningOf(std::string_view words) {
  if (words.empty()) return Opening::kOther;
  switch (AsCapital(words[0])) {
    case 'I':
      return BeginsWithIf(words) ? Opening::kIf : Opening::kOther;
    case 'E':
      if (BeginsWithIf(words)) return Opening::kIf;
      return TakesTheRest(words) ? Opening::kRest : Opening::kOther;
    case 'R':
      return BeginsWithWord(words, "REM") ? Opening::kRem : Opening::kOther;
    case 'N':
      return BeginsWithWord(words, "NEXT") ? Opening::kNext : Opening::kOther;
    default:
      return Opening::kOther;
  }
}

/// The block statements the splitter cuts by rules of their own (see
/// OpeningOf).
constexpr bool HasRuleOfItsOwn(StatementKind kind) {
  return kind == StatementKind::kSingleLineIf || kind == StatementKind::kElse ||
         kind == StatementKind::kEndIf || kind == StatementKind::kNext;
}

/// The characters a line (past its blanks) can begin with when a rule of
/// its own may apply to its first statement: the first letters of IF,
/// ELSE, END IF, NEXT and REM in either case, the digits of a line number,
/// the tab of an indentation and the apostrophe of a comment.
constexpr std::array<bool, 256> kRuleStarts = [] {
  std::array<bool, 256> starts{};
  const auto word = [&](std::string_view keyword) {
    starts[static_cast<unsigned char>(keyword[0])] = true;
    starts[static_cast<unsigned char>(keyword[0] - 'A' + 'a')] = true;
  };
  for (const BlockKeyword& keyword : kBlockKeywords) {
    if (HasRuleOfItsOwn(keyword.kind)) word(keyword.word);
  }
  word(kRemarkWord);
  for (const char c : std::string_view("0123456789\t'"))
    starts[static_cast<unsigned char>(c)] = true;
  return starts;
}();

/// NEXT with several counters: one NEXT per counter. The commas that count
/// are those of the NEXT statement itself, outside strings and ahead of a
/// remark or a colon; the last NEXT keeps whatever follows.
void HandNext(std::string_view text, std::string& made, StatementSink& sink) {
  // The counters after the first are made into NEXT statements of their
  // own.
  const auto hand_counter = [&](std::string_view counter, bool first) {
    if (first) return sink.Take(Measured(counter));
    made.assign("NEXT ");
    made.append(counter);
    sink.Take(Measured(made));
  };
  bool in_string = false;
  std::size_t piece = 0;
  for (std::size_t at = 0; at < text.size(); ++at) {
    const char c = text[at];
    if (c == '"') {
      in_string = !in_string;
    } else if (!in_string && (c == '\'' || c == ':')) {
      break;
    } else if (!in_string && c == ',') {
      hand_counter(text.substr(piece, at - piece), piece == 0);
      piece = at + 1;
    }
  }
  hand_counter(text.substr(piece), piece == 0);
}

class Splitter {
 public:
  /// `blanks` are the blanks that begin the line (not all of it).
  Splitter(std::string_view line, std::size_t blanks, int16_t& flag, std::string& made,
           StatementSink& sink)
      : line_text_(line),
        rest_(TrimEndOutsideString(line.substr(blanks))),
        flag_(flag),
        made_(made),
        sink_(sink) {}

  void Split() {
    // Most lines begin with a character that begins no comment, no
    // indentation, no line number and no word with a rule of its own.
    // (This look saves 1.2 % of the clean job's instructions, 0.7 % of print's.)
    Opening opening = Opening::kOther;
    if (kRuleStarts[static_cast<unsigned char>(rest_[0])]) {
      const std::size_t indent = IndentOf(rest_);
      const std::string_view words = rest_.substr(indent);
      // A comment line, also one indented with tabs or a REM line, is
      // handed whole, a lone apostrophe too: it is the author's spacing.
      if (words.starts_with('\'') || BeginsWithWord(words, kRemarkWord)) {
        flag_ = 1;
        return HandLine();
      }
      // The first statement's words are past the line's indentation,
      // found above, and a line number.
      opening = OpeningOf(words.substr(PastLineNumber(words)));
      if (opening == Opening::kIf) return IfStatement(0);
      if (opening == Opening::kRem) return Hand(rest_);
      if (opening == Opening::kRest) return HandLine();
    }
    // The cuts are walked once: the first ones are kept for the statements
    // to be handed, and a line with more is walked on from the last one
    // kept. A line where a statement behind a colon begins with a digit is
    // handed as it stands too: on a line of its own that statement would
    // be a line number, and the statement ahead of it, left in front, could
    // become a label (cuts end where an IF or a REM begins).
    std::array<std::size_t, 16> kept;
    std::size_t count = 0;
    bool more = false;
    Cuts walk(rest_, 0);
    for (std::size_t cut = walk.Next(); cut != kNone; cut = walk.Next()) {
      if (count < kept.size()) {
        kept[count++] = cut;
      } else {
        more = true;
      }
      // Most lines have no cut before a digit at all.
      if (BeginsWithDigit(rest_.substr(cut + 1))) {
        if (CutsReach(cut)) return Whole(opening);
        break;
      }
    }
    if (count == 0) return Whole(opening);
    const std::size_t end = kept[0];
    std::string_view text = rest_.substr(0, end);
    // A label at the start of the line (also one with blanks before its
    // colon) is handed with its colon; a label alone is its line. Behind
    // any other statement, a colon that ends the line ends an empty
    // statement.
    if (IsLabelName(TrimIndentAndEnd(text))) {
      if (end + 1 == rest_.size()) return HandLine();
      text = rest_.substr(0, end + 1);
    }
    HandPiece(opening, text);
    Cuts rest_of_walk(rest_, more ? kept[count - 1] + 1 : rest_.size());
    for (std::size_t from = end + 1, taken = 1;;) {
      const std::string_view piece = rest_.substr(from);
      const Opening next = OpeningOf(piece.substr(StatementWordsAt(piece)));
      if (next == Opening::kIf) return IfStatement(from);
      if (next == Opening::kRem || next == Opening::kRest) return Hand(piece);
      const std::size_t cut = taken < count ? kept[taken++] : rest_of_walk.Next();
      if (cut == kNone) return next == Opening::kNext ? Next(piece) : Hand(piece);
      HandPiece(next, rest_.substr(from, cut - from));
      from = cut + 1;
    }
  }

 private:
  // The line is one statement.
  void Whole(Opening opening) {
    if (opening == Opening::kNext) return Next(rest_);
    HandLine();
  }

  // True when no statement ahead of the cut `cut` (past the first, which
  // has no rule of its own) keeps the rest of the line: an IF, a REM, or
  // an ELSE or END IF followed by more text.
  bool CutsReach(std::size_t cut) const {
    Cuts cuts(rest_, 0);
    for (std::size_t end = cuts.Next(); end != cut; end = cuts.Next()) {
      const std::string_view piece = rest_.substr(end + 1);
      const Opening opening = OpeningOf(piece.substr(StatementWordsAt(piece)));
      if (opening == Opening::kIf || opening == Opening::kRem || opening == Opening::kRest) {
        return false;
      }
    }
    return true;
  }

  // A statement cut at a colon.
  void HandPiece(Opening opening, std::string_view text) {
    if (opening == Opening::kNext) return Next(text);
    HandCut(text);
  }

  void Hand(std::string_view text) { sink_.Take(Measured(text)); }

  // A statement cut at a colon, handed where it stands: every string in it
  // is closed, so the blanks at its end stand outside any string and go.
  void HandCut(std::string_view text) {
    const std::size_t blanks = LeadingBlanks(text);
    std::size_t end = text.size();
    while (end > blanks && text[end - 1] == ' ') --end;
    sink_.Take({text, blanks, end - blanks});
  }

  // The whole line, as read, is one statement, handed with its outer
  // blanks measured.
  void HandLine() {
    const auto blanks = static_cast<std::size_t>(rest_.data() - line_text_.data());
    sink_.Take({line_text_, blanks, rest_.size()});
  }

  // An IF keeps the rest of the line: a single-line IF is expanded or
  // listed whole by the structure engine. A block IF followed by a comment
  // is cut after THEN and the blank or tab behind it; the comment follows
  // as a comment line. An IF whose head ends ahead of its last word (at a
  // GOTO or an earlier THEN) is a single-line IF.
  //
  // ELSE IF c THEN with nothing but a comment behind its THEN is an ELSE
  // whose branch begins with a block IF: the ELSE is handed apart, then
  // the block IF. So is the END IF of END IF IF c THEN.
  void IfStatement(std::size_t from) {
    const std::string_view piece = rest_.substr(from);
    const std::size_t words = StatementWordsAt(piece);
    const std::size_t before = ElseOrEndIf(piece.substr(words));
    // Most IF statements hold no apostrophe at all, so no remark; one
    // with neither a remark nor an ELSE or END IF in front has nothing to
    // hand apart. (The look for an apostrophe saves 0.7 % of the clean job's
    // instructions, 0.4 % of print's.)
    const std::size_t found =
        FindByte<kApostrophes>(piece) == piece.size() ? kNone : RemarkStart(rest_, from);
    if (found != kNone || before != 0) {
      const std::size_t remark = found == kNone ? piece.size() : found - from;
      std::string_view code = piece.substr(0, remark);
      while (!code.empty() && (code.back() == ' ' || code.back() == '\t')) code.remove_suffix(1);
      if (code.size() >= 4 && WordAt(code, code.size() - 4, "THEN") &&
          HeadEnd(code) == code.size() - 4) {
        if (before != 0) {
          Hand(piece.substr(0, words + before));
          return IfStatement(from + words + before);
        }
        Hand(piece.substr(0, std::min(code.size() + 1, remark)));
        flag_ = 1;
        return Hand(piece.substr(remark));
      }
    }
    if (from == 0) return HandLine();
    Hand(piece);
  }

  void Next(std::string_view text) { HandNext(text, made_, sink_); }

  std::string_view line_text_;
  std::string_view rest_;
  int16_t& flag_;
  std::string& made_;
  StatementSink& sink_;
};

}  // namespace

void SplitLine(std::string_view line, int16_t& CommentLineFlag, std::string& made,
               StatementSink& sink) {
  const std::size_t blanks = LeadingBlanks(line);
  if (blanks == line.size()) return;
  Splitter(line, blanks, CommentLineFlag, made, sink).Split();
}

}  // namespace strata
