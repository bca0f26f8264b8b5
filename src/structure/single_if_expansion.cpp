#include "structure/single_if_expansion.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "basic/words.h"
#include "console/byte_scan.h"
#include "console/text_rules.h"
#include "listing/emit_line.h"
#include "structure/block_classifier.h"
#include "structure/comment_boxes.h"
#include "structure/layout_buffers.h"
#include "structure/layout_context.h"
#include "structure/lead_line.h"
#include "traps/statement_trap.h"

namespace strata {
namespace {

constexpr std::string_view kPieceIndent = "     ";
constexpr std::string_view kGotoFront = "GOTO ";
constexpr std::string_view kNextFront = "NEXT ";
constexpr std::size_t kNone = std::string_view::npos;

// What the look at a single-line IF stops at: a colon, the first letters
// of THEN, ELSE and GOTO, and the quote and the apostrophe that begin a
// string and a remark.
constexpr ByteSet kSignMarks = ByteSet::Of(":\"'");
constexpr ByteSet kWordLetters = ByteSet::EitherCase("teg");
constexpr ByteSet kReaderMarks = kSignMarks | kWordLetters;
constexpr ByteSet kQuotes = ByteSet::Of("\"");

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// THEN, ELSE or GOTO, by the first letter (one of T, E and G, in either
// case).
std::string_view StopWord(char first) {
  switch (AsCapital(first)) {
    case 'T':
      return "THEN";
    case 'E':
      return "ELSE";
    default:
      return "GOTO";
  }
}

// THEN, ELSE or GOTO right behind a number (2ELSE, 1.5THEN) at `at`, where
// the letter stands behind a digit or a period: QuickBASIC ends the number
// there and reads the word, where a name would go on.
bool GluedToANumber(std::string_view s, std::size_t at) {
  if (!BeginsWithWord(s.substr(at), StopWord(s[at]))) return false;
  std::size_t start = at;
  while (start > 0 && IsNameCharacter(s[start - 1])) --start;
  return !IsLetter(s[start]);
}

// A character the look at a single-line IF stops at, with the one before
// it: a colon, a quote, an apostrophe, or a T, E or G that no letter stands
// right before (inside a name it begins no word).
bool IsReaderMark(std::string_view s, std::size_t at) {
  return byte_scan::In<kReaderMarks>(s[at]) && !(at > 0 && IsLetter(s[at - 1]) && IsLetter(s[at]));
}

// The flags of the sixteen characters from `at` (at least 1) that are
// reader marks (IsReaderMark), one bit each.
unsigned ReaderMarksAt(std::string_view s, std::size_t at) {
  const char* const bytes = s.data() + at;
  return ScanBlock<kSignMarks>(bytes) |
         (ScanBlock<kWordLetters>(bytes) & ~ScanBlock<ByteSet::Letters()>(bytes - 1));
}

// THEN, ELSE or GOTO at `at`, where the T, E or G of a reader mark stands,
// with no name character right behind it (see WordAt; the one before has
// been looked at). The four letters are compared as one, made small.
bool StopWordAt(std::string_view s, std::size_t at) {
  // As one word: 0.8 % of clean's instructions, 0.5 % of print's; wall-clock within the noise.
  if constexpr (std::endian::native == std::endian::little) {
    if (s.size() - at < 4) return false;
    constexpr auto kWord = [](std::string_view word) {
      return static_cast<std::uint32_t>(word[0]) | static_cast<std::uint32_t>(word[1]) << 8 |
             static_cast<std::uint32_t>(word[2]) << 16 | static_cast<std::uint32_t>(word[3]) << 24;
    };
    std::uint32_t four;
    std::memcpy(&four, s.data() + at, sizeof four);
    // Only a capital becomes a small letter so.
    four |= 0x20202020u;
    if (four != kWord("then") && four != kWord("else") && four != kWord("goto")) return false;
    return s.size() - at == 4 || !IsNameCharacter(s[at + 4]);
  } else {
    return WordAt(s, at, StopWord(s[at]));
  }
}

// What a reader mark other than a quote means for the stops: a colon and
// a word THEN, ELSE or GOTO are one, an apostrophe begins a remark and
// ends the look, a word glued to a number makes the statement stay whole.
enum class MarkMeans { kGoOn, kRemark, kGlued };

// Inlined: 0.6 % of clean --stdout's instructions, 0.4 % of print's; wall-clock within the noise.
[[gnu::always_inline]] inline MarkMeans TakeMark(std::string_view s, std::size_t at, std::vector<std::size_t>& stops) {
  const char c = s[at];
  if (c == ':') {
    stops.push_back(at);
  } else if (c == '\'') {
    return MarkMeans::kRemark;
  } else if (at == 0 || !IsNameCharacter(s[at - 1])) {
    if (StopWordAt(s, at)) stops.push_back(at);
  } else if (GluedToANumber(s, at)) {
    // (Behind a digit or a period.)
    return MarkMeans::kGlued;
  }
  return MarkMeans::kGoOn;
}

// Finds, in one look from left to right, the places in the code of the
// statement where an IF's head or a statement of a branch can end: its
// colons and its words THEN, ELSE and GOTO, in order. A colon, THEN or
// ELSE in a double-quoted string or in a remark (from an apostrophe
// outside a string on) cuts nothing, so no string is broken and no word of
// a comment becomes a statement. Returns false when a THEN, ELSE or GOTO
// is glued to a number: rather than cut at such a word or past it, the
// statement stays whole.
bool FindStops(std::string_view s, std::vector<std::size_t>& stops) {
  stops.clear();
  std::size_t at = 0;
  // A text of seventeen characters and more is looked at in blocks of
  // sixteen from its second character on, each block once; the last block
  // ends at the text's last character. The first character is looked at
  // alone.
  if (s.size() >= 17) {
    if (IsReaderMark(s, 0)) {
      if (s[0] == '"') {
        at = s.find('"', 1);
        if (at == kNone) return true;
      } else if (const MarkMeans means = TakeMark(s, 0, stops); means != MarkMeans::kGoOn) {
        return means == MarkMeans::kRemark;
      }
    }
    ++at;
    while (at < s.size()) {
      const std::size_t block = std::min(at, s.size() - 16);
      unsigned marks = ReaderMarksAt(s, block) & (~0u << (at - block));
      at = block + 16;
      while (marks != 0) {
        const std::size_t mark = block + static_cast<std::size_t>(std::countr_zero(marks));
        if (s[mark] == '"') {
          // A string, passed whole; one left open runs to the end. Most
          // strings close in the same block.
          const unsigned closing = ScanBlock<kQuotes>(s.data() + block) & (~1u << (mark - block));
          if (closing != 0) {
            marks &= ~1u << std::countr_zero(closing);
            continue;
          }
          const std::size_t close = s.find('"', block + 16);
          if (close == kNone) return true;
          at = close + 1;
          break;
        }
        if (const MarkMeans means = TakeMark(s, mark, stops); means != MarkMeans::kGoOn) {
          return means == MarkMeans::kRemark;
        }
        marks &= marks - 1;
      }
    }
    return true;
  }
  for (; at < s.size(); ++at) {
    if (!IsReaderMark(s, at)) continue;
    if (s[at] == '"') {
      // A string, passed whole; one left open runs to the end.
      at = s.find('"', at + 1);
      if (at == kNone) return true;
    } else if (const MarkMeans means = TakeMark(s, at, stops); means != MarkMeans::kGoOn) {
      return means == MarkMeans::kRemark;
    }
  }
  return true;
}

bool AllDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string_view TrimBlanks(std::string_view s) {
  // A piece of a single-line IF has a blank or two at its ends, if any.
  std::size_t first = 0;
  while (first < s.size() && s[first] == ' ') ++first;
  if (first == s.size()) return {};
  std::size_t end = s.size();
  while (s[end - 1] == ' ') --end;
  return s.substr(first, end - first);
}

// Reads a single-line IF as QuickBASIC does and lists the lines of its
// block form. Everything behind a THEN to the end of the line belongs to
// that THEN, also a further IF, which becomes a block of its own; an ELSE
// goes with the nearest THEN that has none yet. A statement that cannot be
// read so (no THEN, a GOTO ahead of the THEN, an IF without a condition or
// without THEN behind a THEN, a colon right behind THEN, an ELSE too many,
// a THEN followed by a REM alone, an ELSEIF or END IF in a branch, a
// statement that begins with a digit and is no jump, a branch whose blocks
// do not open and close within it) gives no lines: it is listed whole.
//
// The pieces keep the letters and the blanks of the statement, without
// the blanks and tabs ahead of it (the block form indents it): a statement
// ends at its colon or just ahead of an ELSE (the blank before ELSE stays
// in the listing), a DATA statement at its colon only, a remark at the end
// of the line; the character after THEN and the one after ELSE are
// skipped when they are a blank or a tab.
class IfReader {
 public:
  // `stops` are the statement's colons and words that can end a head or a
  // statement (FindStops).
  IfReader(std::string_view s, const std::vector<std::size_t>& stops, std::vector<BlockLine>& lines)
      : s_(s), stops_(stops), lines_(lines) {}

  bool Read() {
    lines_.clear();
    const std::size_t if_at = PastLineNumber(s_);
    std::size_t pending = kNone;
    return If(0, if_at, pending) && pending == kNone;
  }

 private:
  // The first stop at or after `at`. The reading goes from left to right
  // only, so the stops left behind are never looked at again.
  std::size_t StopFrom(std::size_t at) {
    while (next_stop_ < stops_.size() && stops_[next_stop_] < at) ++next_stop_;
    return next_stop_ < stops_.size() ? stops_[next_stop_] : kNone;
  }
  // The first colon or ELSE at or after `at`: where a statement of a
  // branch ends.
  std::size_t StatementEndFrom(std::size_t at) {
    for (std::size_t stop = StopFrom(at); stop != kNone; stop = StopFrom(stop + 1)) {
      if (s_[stop] == ':' || AsCapital(s_[stop]) == 'E') return stop;
    }
    return s_.size();
  }
  // A statement of a branch begins in the code: only blanks, tabs or a
  // colon stand between it and the THEN, ELSE or colon ahead of it, and a
  // string or a remark begins with its quote or apostrophe.
  bool WordHere(std::size_t at, std::string_view word) const { return WordAt(s_, at, word); }

  void Line(BlockLine::Kind kind, std::size_t from, std::size_t length,
            std::string_view front = {}, std::size_t bare = 0) {
    lines_.push_back({kind, front, from, length, bare});
  }

  // The IF whose head starts at head_from and whose IF word stands at
  // if_at. On return `pending` holds an ELSE that this IF could not take
  // (kNone when there is none).
  bool If(std::size_t head_from, std::size_t if_at, std::size_t& pending) {
    // A colon, an ELSE or a GOTO ahead of any THEN (IF cond GOTO n) ends
    // the head there.
    const std::size_t then_at = StopFrom(if_at + 2);
    if (then_at == kNone || AsCapital(s_[then_at]) != 'T') return false;
    // An IF without a condition, or with a colon right behind its THEN,
    // is no single-line IF QuickBASIC reads.
    if (IndentOf(s_.substr(if_at + 2, then_at - if_at - 2)) == then_at - if_at - 2) return false;
    if (then_at + 4 < s_.size() && s_[then_at + 4] == ':') return false;
    Line(BlockLine::kOpen, head_from, then_at + 4 - head_from);

    std::size_t from = SkipOneBlank(then_at + 4);
    if (head_from == 0 && BeginsWithWord(s_.substr(from + IndentOf(s_.substr(from))), "REM")) {
      return false;
    }
    if (!Branch(from, pending)) return false;
    if (pending != kNone) {
      const std::size_t else_at = pending;
      pending = kNone;
      const std::size_t after = SkipOneBlank(else_at + 4);
      Line(BlockLine::kElse, else_at, after - else_at);
      if (!Branch(after, pending)) return false;
    }
    Line(BlockLine::kClose, 0, 0);
    return true;
  }

  // Past the blank or tab at `at`.
  std::size_t SkipOneBlank(std::size_t at) const {
    if (at < s_.size() && (s_[at] == ' ' || s_[at] == '\t')) return at + 1;
    return at;
  }
  // Where a DATA statement that begins at `at` ends: at the first colon
  // outside strings, since its items may be any words; kNone when an
  // apostrophe stands ahead of that colon, which is one of its items too
  // and no remark (the stops end there).
  std::size_t DataEnd(std::size_t at) const {
    bool in_string = false;
    for (; at < s_.size(); ++at) {
      if (s_[at] == '"') in_string = !in_string;
      if (in_string) continue;
      if (s_[at] == ':') return at;
      if (s_[at] == '\'') return kNone;
    }
    return s_.size();
  }

  // How a statement of a branch changes the depth of the blocks opened in
  // that branch; false for one that cannot stand in a branch at that depth
  // (a closer of a block opened before the IF, a CASE outside a SELECT of
  // its own, a SUB). Expanded, such a branch would close the IF's own block
  // in the lead line, or leave it open, and show a structure the program
  // does not have.
  static bool KeepsBlocksWithin(std::string_view bare, int& depth) {
    switch (ClassifyStatement(bare, 0, {})) {
      case StatementKind::kFor:
      case StatementKind::kDo:
      case StatementKind::kWhile:
      case StatementKind::kSelectCase:
        ++depth;
        return true;
      case StatementKind::kNext:
        depth -= 1 + NextCounterCommas(bare);
        return depth >= 0;
      case StatementKind::kWend:
      case StatementKind::kLoop:
      case StatementKind::kEndSelect:
        return --depth >= 0;
      case StatementKind::kCase:
        return depth > 0;
      case StatementKind::kPlain:
        return true;
      default:
        return false;
    }
  }
  // The commas that part the counters of a NEXT, outside strings and ahead
  // of a remark.
  static int NextCounterCommas(std::string_view next) {
    bool in_string = false;
    int commas = 0;
    for (const char c : next) {
      if (c == '"') in_string = !in_string;
      if (in_string) continue;
      if (c == '\'') break;
      if (c == ',') ++commas;
    }
    return commas;
  }

  // The statements of one branch, from `from` to the end of the line or to
  // an ELSE, which is left in `pending` for the IF it belongs to.
  bool Branch(std::size_t from, std::size_t& pending) {
    int depth = 0;  // blocks opened in this branch and not yet closed
    for (bool first = true;; first = false) {
      const std::size_t word = from + IndentOf(s_.substr(from));
      if (WordHere(word, "IF")) return depth == 0 && If(word, word, pending);
      // ELSEIF and END IF belong to block IFs only.
      if (WordHere(word, "ELSEIF") || WordHere(word, "END IF")) return false;
      const std::size_t end = WordHere(word, "REM")    ? s_.size()
                              : WordHere(word, "DATA") ? DataEnd(word)
                                                       : StatementEndFrom(from);
      if (end == kNone) return false;
      const std::string_view text = s_.substr(word, end - word);
      const std::string_view bare = TrimBlanks(text);
      // A line number right behind THEN or ELSE is a jump to that line.
      if (first && AllDigits(bare)) {
        // A jump too long for a text of the program cannot be made.
        if (kGotoFront.size() + bare.size() > kMaxTextLength) return false;
        Statement(bare, bare.size(), kGotoFront);
      } else if (!text.empty() && text.front() >= '0' && text.front() <= '9') {
        // Any other statement that begins with a digit would be a line
        // number at the start of its line.
        return false;
      } else if (end == s_.size() || s_[end] == ':' || !bare.empty()) {
        if (!bare.empty() && !KeepsBlocksWithin(bare, depth)) return false;
        // An ELSE: an empty statement ahead of it makes no line.
        Statement(text, bare.size(), {});
      }
      if (end == s_.size()) return depth == 0;
      if (s_[end] != ':') {
        pending = end;
        return depth == 0;
      }
      from = end + 1;
      from += LeadingBlanks(s_.substr(from));
    }
  }

  // A statement line of the piece `text` of the statement behind `front`,
  // `bare` characters of it ahead of the blanks at its end; a NEXT with
  // several counters gives one NEXT per counter, as it does on a line of
  // its own. (A GOTO in front is never a NEXT.)
  void Statement(std::string_view text, std::size_t bare, std::string_view front) {
    std::size_t from = static_cast<std::size_t>(text.data() - s_.data());
    std::size_t length = text.size();
    // (The piece begins with its first word.)
    if (front.empty() && BeginsWithWord(text, "NEXT")) {
      bool in_string = false;
      std::size_t piece = 0;
      for (std::size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        if (c == '"') in_string = !in_string;
        if (!in_string && c == '\'') break;
        if (!in_string && c == ',') {
          const std::string_view counter = text.substr(piece, at - piece);
          Line(BlockLine::kStatement, from + piece, at - piece, piece > 0 ? kNextFront : "",
               TrimBlanks(counter).size());
          piece = at + 1;
        }
      }
      if (piece > 0) {
        front = kNextFront;
        from += piece;
        length -= piece;
        bare = TrimBlanks(text.substr(piece)).size();
      }
    }
    Line(BlockLine::kStatement, from, length, front, bare);
  }

  std::string_view s_;
  const std::vector<std::size_t>& stops_;
  std::size_t next_stop_ = 0;  // the first stop not yet passed
  std::vector<BlockLine>& lines_;
};

class Expansion {
 public:
  Expansion(LayoutContext& context, StatementTrap& trap, std::string_view s, std::string& text,
            PieceLayout lay_piece)
      : context_(context),
        trap_(trap),
        lead_(context.structure.LeadLine),
        s_(s),
        text_(text),
        lay_piece_(lay_piece) {}

  void Lay(const std::vector<BlockLine>& lines) {
    for (const BlockLine& line : lines) {
      bool kept = false;
      switch (line.kind) {
        case BlockLine::kOpen:
          trap_.Step([&] { OpenLeadLine(lead_); });
          if (BoxAllowed(context_)) trap_.Step([&] { BlockBox(context_, trap_, kIfBoxTitle); });
          Emit(line);
          SetLastUnit(kContinueMarker);
          break;
        case BlockLine::kStatement: {
          // An empty statement is no line of the cleaned copy: it would
          // vanish when the copy is cleaned again.
          const std::string_view piece = s_.substr(line.from, line.length);
          if (context_.modes.CleanFlag == 1 && line.front.empty() && line.bare == 0) continue;
          SetLastUnit(kContinueMarker);
          // A block statement is laid out as a statement of its own line;
          // any other is made indented.
          if (IsBlockStatement(line.front, piece.substr(0, line.bare))) {
            Compose({}, line.front, piece);
            lay_piece_(text_);
          } else if (kPieceIndent.size() + line.front.size() + piece.size() <= kMaxTextLength) {
            // (An indented line too long for a text is not made at all.)
            Compose(kPieceIndent, line.front, piece);
            kept = EmitText();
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
      KeepLeadLine(kept);
    }
  }

 private:
  // A FOR, NEXT, DO, LOOP, WHILE, WEND or SELECT statement (or a CASE
  // or END SELECT) in a branch: the statement `bare` (without blanks at
  // its ends) behind `front`. A GOTO in front makes a jump, a NEXT in front
  // a NEXT of a further counter.
  bool IsBlockStatement(std::string_view front, std::string_view bare) const {
    if (!front.empty()) return front == kNextFront;
    const std::string_view s = bare;
    if (s.empty() || s.front() == '\'') return false;
    // Most statements begin with two characters that begin no block
    // statement's keyword.
    if (!MayBeABlockStatement(s)) return false;
    switch (ClassifyStatement(s, context_.modes.CleanFlag, context_.PreviousLine)) {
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
    text_.assign(s_.substr(line.from, line.length));
    EmitText();
  }
  // The line of the indent, the front and the piece, written into the
  // line buffer as one.
  void Compose(std::string_view indent, std::string_view front, std::string_view piece) {
    text_.resize(indent.size() + front.size() + piece.size());
    char* out = text_.data();
    if (!indent.empty()) {
      std::memcpy(out, indent.data(), indent.size());
      out += indent.size();
    }
    if (!front.empty()) {
      std::memcpy(out, front.data(), front.size());
      out += front.size();
    }
    if (!piece.empty()) std::memcpy(out, piece.data(), piece.size());
  }
  // Whether the line went out in full.
  bool EmitText() {
    bool emitted = false;
    trap_.Step([&] {
      EmitLine(context_.emitter, text_);
      emitted = true;
    });
    return emitted;
  }
  void SetLastUnit(std::string_view unit) {
    if (!lead_.empty()) trap_.Step([&] { strata::SetLastUnit(lead_, unit); });
  }
  // A page break inside the expansion continues the rail from here. A
  // line emitted in full, when it was the last change, has seen to it.
  void KeepLeadLine(bool kept) {
    if (kept) return;
    trap_.Step([&] { strata::KeepLeadLine(context_.structure.OldLeadLine, lead_); });
  }

  LayoutContext& context_;
  StatementTrap& trap_;
  std::string& lead_;
  std::string_view s_;
  std::string& text_;  // the line being emitted
  PieceLayout lay_piece_;
};

// The run's buffers for one expansion, given back at its end. A second
// expansion while one is under way works in buffers of its own, never in
// those in use.
class TakenBuffers {
 public:
  explicit TakenBuffers(IfBuffers& home) : buffers_(home.in_use ? own_.emplace() : home) {
    buffers_.in_use = true;
  }
  ~TakenBuffers() { buffers_.in_use = false; }
  TakenBuffers(const TakenBuffers&) = delete;
  TakenBuffers& operator=(const TakenBuffers&) = delete;

  IfBuffers& buffers() { return buffers_; }

 private:
  std::optional<IfBuffers> own_;
  IfBuffers& buffers_;
};

}  // namespace

bool ExpandSingleIf(LayoutContext& context, StatementTrap& trap, std::string_view s,
                    PieceLayout lay_piece) {
  TakenBuffers taken(context.buffers.single_if);
  IfBuffers& buffers = taken.buffers();
  bool read = false;
  trap.Step([&] {
    read = FindStops(s, buffers.stops) && IfReader(s, buffers.stops, buffers.lines).Read();
  });
  if (!read) return false;
  Expansion(context, trap, s, buffers.line, lay_piece).Lay(buffers.lines);
  return true;
}

}  // namespace strata
