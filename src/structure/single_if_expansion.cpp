#include "structure/single_if_expansion.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/text_rules.h"
#include "console/words.h"
#include "listing/emit_line.h"
#include "program.h"
#include "structure/block_classifier.h"
#include "structure/comment_boxes.h"
#include "structure/lead_line.h"
#include "traps/statement_trap.h"

namespace strata {
namespace {

constexpr std::string_view kPieceIndent = "     ";
constexpr std::size_t kNone = std::string_view::npos;

// One line of the block form, in the order emitted.
struct BlockLine {
  enum Kind { kOpen, kStatement, kElse, kClose } kind;
  std::string text;  // the IF line, the statement, the ELSE line; empty for kClose
};

// Which offsets of the statement are text rather than code: those inside
// a double-quoted string, and everything from an apostrophe outside a
// string on (a remark). A colon, THEN or ELSE there cuts nothing, so no
// string is broken and no word of a comment becomes a statement.
std::vector<char> TextOffsets(std::string_view s) {
  std::vector<char> text(s.size(), 0);
  bool in_string = false;
  for (std::size_t at = 0; at < s.size(); ++at) {
    if (s[at] == '"') {
      in_string = !in_string;
      text[at] = true;
    } else if (s[at] == '\'' && !in_string) {
      std::fill(text.begin() + static_cast<std::ptrdiff_t>(at), text.end(), true);
      break;
    } else {
      text[at] = in_string;
    }
  }
  return text;
}

bool AllDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string_view TrimBlanks(std::string_view s) {
  const std::size_t first = s.find_first_not_of(' ');
  if (first == kNone) return {};
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// Reads a single-line IF as QuickBASIC does and lists the lines of its
// block form. Everything behind a THEN to the end of the line belongs to
// that THEN, also a further IF, which becomes a block of its own; an ELSE
// goes with the nearest THEN that has none yet. A statement that cannot be
// read so (no THEN, a GOTO ahead of the THEN, an IF without THEN behind a
// THEN, an ELSE too many, a THEN followed by a REM alone, a statement that
// begins with a digit and is no jump) gives no lines: it is listed whole.
//
// The pieces keep the letters and the blanks of the statement, without
// the blanks and tabs ahead of it (the block form indents it): a statement
// ends at its colon or just ahead of an ELSE (the blank before ELSE stays
// in the listing); the character after THEN and the one after ELSE are
// skipped when they are a blank or a tab.
class IfReader {
 public:
  explicit IfReader(std::string_view s) : s_(s), text_(TextOffsets(s)) {}

  std::optional<std::vector<BlockLine>> Read() {
    const std::size_t if_at = PastLineNumber(s_);
    std::optional<std::size_t> pending;
    if (GluedToANumber() || !If(0, if_at, pending) || pending) return std::nullopt;
    return lines_;
  }

 private:
  // THEN, ELSE or GOTO right behind a number (2ELSE, 1.5THEN): QuickBASIC
  // ends the number there and reads the word, where a name would go on.
  // Rather than cut at such a word or past it, the statement stays whole.
  bool GluedToANumber() const {
    for (std::size_t at = 1; at < s_.size(); ++at) {
      const char before = s_[at - 1];
      if (!CodeAt(at) || !((before >= '0' && before <= '9') || before == '.')) continue;
      const std::string_view rest = s_.substr(at);
      if (!BeginsWithWord(rest, "THEN") && !BeginsWithWord(rest, "ELSE") &&
          !BeginsWithWord(rest, "GOTO")) {
        continue;
      }
      std::size_t start = at;
      while (start > 0 && IsNameCharacter(s_[start - 1])) --start;
      if (!(s_[start] >= 'A' && s_[start] <= 'Z') && !(s_[start] >= 'a' && s_[start] <= 'z')) {
        return true;
      }
    }
    return false;
  }

  bool CodeAt(std::size_t at) const { return at < s_.size() && !text_[at]; }
  bool WordHere(std::size_t at, std::string_view word) const {
    return CodeAt(at) && WordAt(s_, at, word);
  }

  // The IF whose head starts at head_from and whose IF word stands at
  // if_at. On return `pending` holds an ELSE that this IF could not take.
  bool If(std::size_t head_from, std::size_t if_at, std::optional<std::size_t>& pending) {
    std::size_t then_at = kNone;
    for (std::size_t at = if_at + 2; at < s_.size(); ++at) {
      if (!CodeAt(at)) continue;
      // IF cond GOTO n: a GOTO ahead of any THEN ends the head there.
      if (s_[at] == ':' || WordHere(at, "ELSE") || WordHere(at, "GOTO")) return false;
      if (WordHere(at, "THEN")) {
        then_at = at;
        break;
      }
    }
    if (then_at == kNone) return false;
    lines_.push_back({BlockLine::kOpen, std::string(s_.substr(head_from, then_at + 4 - head_from))});

    std::size_t from = SkipOneBlank(then_at + 4, true);
    if (head_from == 0 && BeginsWithWord(s_.substr(from + IndentOf(s_.substr(from))), "REM")) {
      return false;
    }
    if (!Branch(from, pending)) return false;
    if (pending) {
      const std::size_t else_at = *pending;
      pending.reset();
      const std::size_t after = SkipOneBlank(else_at + 4, false);
      lines_.push_back({BlockLine::kElse, std::string(s_.substr(else_at, after - else_at))});
      if (!Branch(after, pending)) return false;
    }
    lines_.push_back({BlockLine::kClose, ""});
    return true;
  }

  // Past the blank or tab at `at` (after THEN also a colon, which only
  // ends an empty statement).
  std::size_t SkipOneBlank(std::size_t at, bool colon_too) const {
    if (at < s_.size() && (s_[at] == ' ' || s_[at] == '\t' || (colon_too && s_[at] == ':'))) {
      return at + 1;
    }
    return at;
  }

  // The statements of one branch, from `from` to the end of the line or to
  // an ELSE, which is left in `pending` for the IF it belongs to.
  bool Branch(std::size_t from, std::optional<std::size_t>& pending) {
    for (bool first = true;; first = false) {
      const std::size_t word = from + IndentOf(s_.substr(from));
      if (WordHere(word, "IF")) return If(word, word, pending);
      std::size_t end = from;
      if (!WordHere(word, "REM")) {
        while (end < s_.size() && !(CodeAt(end) && (s_[end] == ':' || WordHere(end, "ELSE")))) {
          ++end;
        }
      } else {
        end = s_.size();
      }
      std::string text(s_.substr(word, end - word));
      // A line number right behind THEN or ELSE is a jump to that line.
      if (first && AllDigits(TrimBlanks(text))) {
        text = Join("GOTO ", TrimBlanks(text));
      } else if (!text.empty() && text.front() >= '0' && text.front() <= '9') {
        // Any other statement that begins with a digit would be a line
        // number at the start of its line.
        return false;
      }
      if (end == s_.size()) {
        Statement(std::move(text));
        return true;
      }
      if (s_[end] != ':') {
        // An ELSE: an empty statement ahead of it makes no line.
        if (!TrimBlanks(text).empty()) Statement(std::move(text));
        pending = end;
        return true;
      }
      Statement(std::move(text));
      from = end + 1;
      from += LeadingBlanks(s_.substr(from));
    }
  }

  // A statement line; a NEXT with several counters gives one NEXT per
  // counter, as it does on a line of its own.
  void Statement(std::string text) {
    const std::string_view words = std::string_view(text).substr(IndentOf(text));
    if (BeginsWithWord(words, "NEXT")) {
      bool in_string = false;
      std::size_t piece = 0;
      for (std::size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        if (c == '"') in_string = !in_string;
        if (!in_string && c == '\'') break;
        if (!in_string && c == ',') {
          lines_.push_back({BlockLine::kStatement, (piece > 0 ? "NEXT " : "") + text.substr(piece, at - piece)});
          piece = at + 1;
        }
      }
      if (piece > 0) text = "NEXT " + text.substr(piece);
    }
    lines_.push_back({BlockLine::kStatement, std::move(text)});
  }

  std::string_view s_;
  std::vector<char> text_;  // offsets inside strings and remarks (1), code (0)
  std::vector<BlockLine> lines_;
};

class Expansion {
 public:
  Expansion(Program& program, StatementTrap& trap, const PieceLayout& lay_piece)
      : program_(program), trap_(trap), lead_(program.structure.LeadLine), lay_piece_(lay_piece) {}

  // The lines are taken: their texts move on to the emitter.
  void Lay(std::vector<BlockLine>& lines) {
    for (BlockLine& line : lines) {
      switch (line.kind) {
        case BlockLine::kOpen:
          trap_.Step([&] { OpenLeadLine(lead_); });
          if (BoxAllowed(program_)) trap_.Step([&] { BlockBox(program_, trap_, kIfBoxTitle); });
          Emit(std::move(line.text));
          SetLastUnit(kContinueMarker);
          break;
        case BlockLine::kStatement:
          // An empty statement is no line of the cleaned copy: it would
          // vanish when the copy is cleaned again.
          if (program_.modes.CleanFlag == 1 && TrimBlanks(line.text).empty()) continue;
          SetLastUnit(kContinueMarker);
          if (IsBlockStatement(line.text)) {
            std::string statement = std::move(line.text);
            lay_piece_(statement);
          } else {
            trap_.Step([&] {
              Prepend(line.text, kPieceIndent);
              Emit(std::move(line.text));
            });
          }
          break;
        case BlockLine::kElse:
          SetLastUnit(kBranchMarker);
          Emit(std::move(line.text));
          SetLastUnit(kContinueMarker);
          break;
        case BlockLine::kClose:
          SetLastUnit(kCloseMarker);
          Emit("END IF");
          trap_.Step([&] { CloseLeadLine(lead_); });
          break;
      }
      KeepLeadLine();
    }
  }

 private:
  // A FOR, NEXT, DO, LOOP, WHILE, WEND or SELECT statement (or a CASE
  // or END SELECT) in a branch.
  bool IsBlockStatement(std::string_view text) const {
    const std::string_view s = TrimBlanks(text);
    if (s.empty() || s.front() == '\'') return false;
    switch (ClassifyStatement(s, program_.modes.CleanFlag, program_.emitter.PreviousLine)) {
      case StatementKind::kPlain:
      case StatementKind::kSub:
      case StatementKind::kFunction:
      case StatementKind::kSingleLineIf:
      case StatementKind::kBlockIf:
        return false;
      default:
        return true;
    }
  }

  void Emit(std::string text) {
    trap_.Step([&] { EmitLine(program_, text); });
  }
  void SetLastUnit(std::string_view unit) {
    if (!lead_.empty()) trap_.Step([&] { strata::SetLastUnit(lead_, unit); });
  }
  // A page break inside the expansion continues the rail from here.
  void KeepLeadLine() {
    trap_.Step([&] { program_.structure.OldLeadLine = lead_; });
  }

  Program& program_;
  StatementTrap& trap_;
  std::string& lead_;
  const PieceLayout& lay_piece_;
};

}  // namespace

bool ExpandSingleIf(Program& program, StatementTrap& trap, const std::string& s,
                    const PieceLayout& lay_piece) {
  std::optional<std::vector<BlockLine>> lines;
  trap.Step([&] { lines = IfReader(s).Read(); });
  if (!lines) return false;
  Expansion(program, trap, lay_piece).Lay(*lines);
  return true;
}

}  // namespace strata
