#include "structure/single_if_expansion.h"

#include <algorithm>
#include <array>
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
constexpr std::string_view kGotoFront = "GOTO ";
constexpr std::string_view kNextFront = "NEXT ";
constexpr std::size_t kNone = std::string_view::npos;

// A table of the characters given and, for letters, their small forms.
constexpr std::array<bool, 256> CharacterSet(std::string_view characters) {
  std::array<bool, 256> set{};
  for (const char c : characters) {
    set[static_cast<unsigned char>(c)] = true;
    if (c >= 'A' && c <= 'Z') set[static_cast<unsigned char>(c - 'A' + 'a')] = true;
  }
  return set;
}
// The first letters of THEN, ELSE and GOTO, ...
constexpr std::array<bool, 256> kHeadWordStarts = CharacterSet("TEG");
// ... with the colon: what can end the head of an IF ...
constexpr std::array<bool, 256> kHeadEnds = CharacterSet(":TEG");
// ... and what can end a statement of a branch.
constexpr std::array<bool, 256> kStatementEnds = CharacterSet(":E");

bool In(const std::array<bool, 256>& set, char c) { return set[static_cast<unsigned char>(c)]; }

// Marks which offsets of the statement are text rather than code: those
// inside a double-quoted string, and everything from an apostrophe outside
// a string on (a remark). A colon, THEN or ELSE there cuts nothing, so no
// string is broken and no word of a comment becomes a statement.
void MapText(std::string_view s, std::vector<char>& text) {
  text.assign(s.size(), 0);
  const auto mark = [&](std::size_t from, std::size_t to) {
    std::fill(text.begin() + static_cast<std::ptrdiff_t>(from),
              text.begin() + static_cast<std::ptrdiff_t>(to), 1);
  };
  // The first apostrophe from `at` on, found again only once passed.
  std::size_t apostrophe = s.find('\'');
  std::size_t at = 0;
  for (;;) {
    const std::size_t quote = s.find('"', at);
    if (apostrophe != kNone && apostrophe < at) apostrophe = s.find('\'', at);
    if (apostrophe != kNone && (quote == kNone || apostrophe < quote)) {
      return mark(apostrophe, s.size());
    }
    if (quote == kNone) return;
    // A string, both its quotes included; one left open runs to the end.
    const std::size_t close = s.find('"', quote + 1);
    const std::size_t end = close == kNone ? s.size() : close + 1;
    mark(quote, end);
    at = end;
  }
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
  // `text` marks the statement's strings and remarks (MapText).
  IfReader(std::string_view s, const std::vector<char>& text, std::vector<BlockLine>& lines)
      : s_(s), text_(text), lines_(lines) {}

  bool Read() {
    lines_.clear();
    const std::size_t if_at = PastLineNumber(s_);
    std::optional<std::size_t> pending;
    return !GluedToANumber() && If(0, if_at, pending) && !pending;
  }

 private:
  // THEN, ELSE or GOTO right behind a number (2ELSE, 1.5THEN): QuickBASIC
  // ends the number there and reads the word, where a name would go on.
  // Rather than cut at such a word or past it, the statement stays whole.
  bool GluedToANumber() const {
    for (std::size_t at = 1; at < s_.size(); ++at) {
      // Most characters begin none of the words: that is looked at first.
      if (!In(kHeadWordStarts, s_[at])) continue;
      const char before = s_[at - 1];
      if (!((before >= '0' && before <= '9') || before == '.') || !CodeAt(at)) continue;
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
  // A colon or an ELSE in the code ends a statement of a branch.
  bool EndsAStatement(std::size_t at) const {
    const char c = s_[at];
    return In(kStatementEnds, c) && CodeAt(at) && (c == ':' || WordAt(s_, at, "ELSE"));
  }
  bool WordHere(std::size_t at, std::string_view word) const {
    return CodeAt(at) && WordAt(s_, at, word);
  }

  void Line(BlockLine::Kind kind, std::size_t from, std::size_t length,
            std::string_view front = {}) {
    lines_.push_back({kind, front, from, length});
  }

  // The IF whose head starts at head_from and whose IF word stands at
  // if_at. On return `pending` holds an ELSE that this IF could not take.
  bool If(std::size_t head_from, std::size_t if_at, std::optional<std::size_t>& pending) {
    std::size_t then_at = kNone;
    for (std::size_t at = if_at + 2; at < s_.size(); ++at) {
      // Only a colon and the first letters of the words can end the head.
      if (!In(kHeadEnds, s_[at]) || !CodeAt(at)) continue;
      // IF cond GOTO n: a GOTO ahead of any THEN ends the head there.
      if (s_[at] == ':' || WordHere(at, "ELSE") || WordHere(at, "GOTO")) return false;
      if (WordHere(at, "THEN")) {
        then_at = at;
        break;
      }
    }
    if (then_at == kNone) return false;
    Line(BlockLine::kOpen, head_from, then_at + 4 - head_from);

    std::size_t from = SkipOneBlank(then_at + 4, true);
    if (head_from == 0 && BeginsWithWord(s_.substr(from + IndentOf(s_.substr(from))), "REM")) {
      return false;
    }
    if (!Branch(from, pending)) return false;
    if (pending) {
      const std::size_t else_at = *pending;
      pending.reset();
      const std::size_t after = SkipOneBlank(else_at + 4, false);
      Line(BlockLine::kElse, else_at, after - else_at);
      if (!Branch(after, pending)) return false;
    }
    Line(BlockLine::kClose, 0, 0);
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
        while (end < s_.size() && !EndsAStatement(end)) ++end;
      } else {
        end = s_.size();
      }
      const std::string_view text = s_.substr(word, end - word);
      const std::string_view bare = TrimBlanks(text);
      // A line number right behind THEN or ELSE is a jump to that line.
      if (first && AllDigits(bare)) {
        // A jump too long for a text of the program cannot be made.
        if (kGotoFront.size() + bare.size() > kMaxTextLength) return false;
        Statement(bare, kGotoFront);
      } else if (!text.empty() && text.front() >= '0' && text.front() <= '9') {
        // Any other statement that begins with a digit would be a line
        // number at the start of its line.
        return false;
      } else if (end == s_.size() || s_[end] == ':' || !bare.empty()) {
        // An ELSE: an empty statement ahead of it makes no line.
        Statement(text, {});
      }
      if (end == s_.size()) return true;
      if (s_[end] != ':') {
        pending = end;
        return true;
      }
      from = end + 1;
      from += LeadingBlanks(s_.substr(from));
    }
  }

  // A statement line of the piece `text` of the statement behind `front`;
  // a NEXT with several counters gives one NEXT per counter, as it does on
  // a line of its own. (A GOTO in front is never a NEXT.)
  void Statement(std::string_view text, std::string_view front) {
    std::size_t from = static_cast<std::size_t>(text.data() - s_.data());
    std::size_t length = text.size();
    if (front.empty() && BeginsWithWord(text.substr(IndentOf(text)), "NEXT")) {
      bool in_string = false;
      std::size_t piece = 0;
      for (std::size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        if (c == '"') in_string = !in_string;
        if (!in_string && c == '\'') break;
        if (!in_string && c == ',') {
          Line(BlockLine::kStatement, from + piece, at - piece, piece > 0 ? kNextFront : "");
          piece = at + 1;
        }
      }
      if (piece > 0) {
        front = kNextFront;
        from += piece;
        length -= piece;
      }
    }
    Line(BlockLine::kStatement, from, length, front);
  }

  std::string_view s_;
  const std::vector<char>& text_;  // offsets inside strings and remarks (1), code (0)
  std::vector<BlockLine>& lines_;
};

class Expansion {
 public:
  Expansion(Program& program, StatementTrap& trap, std::string_view s, std::string& text,
            PieceLayout lay_piece)
      : program_(program),
        trap_(trap),
        lead_(program.structure.LeadLine),
        s_(s),
        text_(text),
        lay_piece_(lay_piece) {}

  void Lay(const std::vector<BlockLine>& lines) {
    for (const BlockLine& line : lines) {
      switch (line.kind) {
        case BlockLine::kOpen:
          trap_.Step([&] { OpenLeadLine(lead_); });
          if (BoxAllowed(program_)) trap_.Step([&] { BlockBox(program_, trap_, kIfBoxTitle); });
          Emit(line);
          SetLastUnit(kContinueMarker);
          break;
        case BlockLine::kStatement: {
          // An empty statement is no line of the cleaned copy: it would
          // vanish when the copy is cleaned again.
          const std::string_view piece = s_.substr(line.from, line.length);
          if (program_.modes.CleanFlag == 1 && line.front.empty() && TrimBlanks(piece).empty()) {
            continue;
          }
          SetLastUnit(kContinueMarker);
          // The line is made indented; a block statement is laid out without
          // the indent, as a statement of its own line.
          text_.assign(kPieceIndent).append(line.front).append(piece);
          if (IsBlockStatement(std::string_view(text_).substr(kPieceIndent.size()))) {
            text_.erase(0, kPieceIndent.size());
            lay_piece_(text_);
          } else if (text_.size() <= kMaxTextLength) {
            // (An indented line too long for a text is not made at all.)
            EmitText();
          }
          break;
        }
        case BlockLine::kElse:
          SetLastUnit(kBranchMarker);
          Emit(line);
          SetLastUnit(kContinueMarker);
          break;
        case BlockLine::kClose:
          SetLastUnit(kCloseMarker);
          text_.assign("END IF");
          EmitText();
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

  // The line as it stands in the statement.
  void Emit(const BlockLine& line) {
    text_.assign(line.front).append(s_.substr(line.from, line.length));
    EmitText();
  }
  void EmitText() {
    trap_.Step([&] { EmitLine(program_, text_); });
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
  std::string_view s_;
  std::string& text_;  // the line being emitted
  PieceLayout lay_piece_;
};

// The program's rooms for one expansion, given back at its end. A second
// expansion while one is under way would find them empty, never in use.
class TakenRooms {
 public:
  explicit TakenRooms(IfRooms& home) : home_(home) { std::swap(rooms, home_); }
  ~TakenRooms() { std::swap(rooms, home_); }
  TakenRooms(const TakenRooms&) = delete;
  TakenRooms& operator=(const TakenRooms&) = delete;

  IfRooms rooms;

 private:
  IfRooms& home_;
};

}  // namespace

bool ExpandSingleIf(Program& program, StatementTrap& trap, const std::string& s,
                    PieceLayout lay_piece) {
  TakenRooms taken(program.layout.single_if);
  IfRooms& rooms = taken.rooms;
  bool read = false;
  trap.Step([&] {
    MapText(s, rooms.TextMap);
    read = IfReader(s, rooms.TextMap, rooms.Lines).Read();
  });
  if (!read) return false;
  Expansion(program, trap, s, rooms.Line, lay_piece).Lay(rooms.Lines);
  return true;
}

}  // namespace strata
