#include "structure/layout_statement.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "console/text_rules.h"
#include "basic/words.h"
#include "listing/emit_line.h"
#include "listing/name_index.h"
#include "structure/block_classifier.h"
#include "structure/comment_boxes.h"
#include "structure/layout_context.h"
#include "structure/lead_line.h"
#include "structure/single_if_expansion.h"
#include "traps/statement_trap.h"

namespace strata {
namespace {

// A plain statement inside a block stands this many blanks right of the
// last marker.
constexpr int kBlockIndent = 5;
constexpr std::string_view kBlockIndentBlanks = "     ";
static_assert(kBlockIndentBlanks.size() == kBlockIndent);

// Characters below this code are dropped from the front of a statement in
// the listing. The cleaned copy drops only tabs there: any other character
// is part of the program.
constexpr int kFirstKeptCode = 20;

// Boxes go ahead of block statements in this mode, after a line that is
// no comment (the mode is asked first, without a call).
bool BoxesHere(const LayoutContext& context) {
  return context.modes.CommentFlag == 1 && BoxAllowed(context);
}

// The steps of a block statement of the kind given around its own line,
// which `emit` puts out: the lead line is opened, marked or closed, and in
// the modes with boxes a box goes ahead of an opener's or a CASE's line.
// A branch or a closer with no open block has no unit to change: it is
// listed at the left margin and the lead line stays empty. The lead line
// has changed after the line in every case.
template <class Emit>
[[gnu::always_inline]] inline void LayBlockSteps(LayoutContext& context, StatementTrap& trap,
                                                 StatementKind kind, Emit&& emit) {
  std::string& lead = context.structure.LeadLine;
  auto set_last_unit = [&](std::string_view unit) {
    if (!lead.empty()) trap.Step([&] { SetLastUnit(lead, unit); });
  };
  auto open = [&](std::string_view box_title) {
    trap.Step([&] { OpenLeadLine(lead); });
    if (BoxesHere(context)) trap.Step([&] { BlockBox(context, trap, box_title); });
    emit();
    set_last_unit(kContinueMarker);
  };
  switch (kind) {
    case StatementKind::kBlockIf:
      return open(kIfBoxTitle);
    case StatementKind::kSelectCase:
      return open(kCaseBoxTitle);
    case StatementKind::kWhile:
      return open(kWhileBoxTitle);
    case StatementKind::kDo:
      return open(kDoBoxTitle);
    case StatementKind::kFor:
      return open(kForBoxTitle);
    case StatementKind::kElse:
      set_last_unit(kBranchMarker);
      emit();
      return set_last_unit(kContinueMarker);
    case StatementKind::kCase:
      set_last_unit(kBranchMarker);
      if (BoxesHere(context)) trap.Step([&] { CaseBox(context, trap); });
      emit();
      return set_last_unit(kContinueMarker);
    case StatementKind::kEndIf:
    case StatementKind::kEndSelect:
    case StatementKind::kWend:
    case StatementKind::kLoop:
    case StatementKind::kNext:
      set_last_unit(kCloseMarker);
      emit();
      if (!lead.empty()) trap.Step([&] { CloseLeadLine(lead); });
      return;
    case StatementKind::kSingleLineIf:
    case StatementKind::kSub:
    case StatementKind::kFunction:
    case StatementKind::kPlain:
      return;  // no block statement with steps of this kind
  }
}

// Whether the kind is one LayBlockSteps lays out.
bool HasBlockSteps(StatementKind kind) {
  return kind != StatementKind::kSingleLineIf && kind != StatementKind::kSub &&
         kind != StatementKind::kFunction && kind != StatementKind::kPlain;
}

// Expands the single-line IF into its block form; false when it is not
// expanded (and nothing of it went out).
bool Expanded(LayoutContext& context, StatementTrap& trap, std::string_view text);

// The steps of laying out one statement. Every elementary action runs
// through the trap, so a failing one is abandoned and the next follows.
class StatementLayout {
 public:
  StatementLayout(LayoutContext& context, StatementTrap& trap, std::string& s)
      : context_(context), trap_(trap), lead_(context.structure.LeadLine), s_(s) {}

  // The number of blanks ahead of a comment statement (an apostrophe or a
  // REM remark), taken from the statement as it came, whose outer blanks
  // are measured; TrimMeasured takes its end from there too.
  void MeasureCommentColumn(StatementBounds bounds) {
    kept_length_ = bounds.length;
    leading_blanks_ = bounds.blanks;
    comment_ = BeginsARemarkAt(s_, leading_blanks_);
    if (comment_) comment_column_ = static_cast<int>(leading_blanks_);
  }

  // Trims blanks and drops control characters (in the clean jobs only
  // tabs) from the front. Blanks at the end that belong to a string left
  // open there are part of the program and stay. Returns false when what is left is empty or a
  // comment: it is listed as a plain statement without being classified.
  // The end goes at once; the front is only counted (front_) and goes when
  // the statement is emitted, where the blanks of its indentation can take
  // its place in one move.
  bool Trim() {
    for (;;) {
      const std::string_view rest = Text();
      const std::size_t blanks = LeadingBlanks(rest);
      const std::string_view kept = TrimEndOutsideString(rest.substr(blanks));
      front_ += blanks;
      s_.erase(front_ + kept.size());
      if (kept.empty() || IsCommentLine(kept)) return false;
      if (KeepsFirst(kept.front())) return true;
      ++front_;
      front_blank_ = false;
    }
  }

  // Trim for the statement as it came, whose ends and comment test were
  // measured: trimming the ends makes no comment of a statement nor one of
  // a comment.
  bool TrimMeasured() {
    front_ = leading_blanks_;
    s_.erase(front_ + kept_length_);
    if (kept_length_ == 0 || comment_) return false;
    if (KeepsFirst(s_[front_])) return true;
    ++front_;
    front_blank_ = false;
    return Trim();
  }

  // A statement without a blank that ends with a colon is a label: it
  // gets its box and is then classified like any statement. A colon in a
  // string or in a remark makes no label (a statement of a single-line IF
  // may end so, and its line must read the same when the copy is cleaned
  // again).
  void Label() {
    const std::string_view text = Text();
    if (text.back() != ':' || text.find_first_of(" \"'") != std::string_view::npos) return;
    label_ = text;
    if (BoxAllowed(context_)) trap_.Step([&] { LabelBox(context_, trap_); });
  }

  // The label is recorded once its line is out, with the page it was
  // printed on: a label on the first line of a page belongs to that page,
  // not to the one before its header.
  void RecordLabel() {
    if (label_)
      trap_.Step(
          [&] { AddIndexEntry(context_.names, context_.emitter, NameType::kLabel, *label_); });
  }

  // (Made where it is called: the plain statement goes through without a
  // call of its own.)
  [[gnu::always_inline]] void Classified() {
    // Most statements (assignments, PRINT, GOSUB) begin with a letter that
    // begins no block statement: they are plain at once.
    if (!MayOpenOrCloseABlock(s_[front_])) return Plain();
    ClassifiedInFull();
  }

  [[gnu::noinline]] void ClassifiedInFull() {
    StatementKind kind = StatementKind::kPlain;
    trap_.Step(
        [&] { kind = ClassifyStatement(Text(), context_.modes.CleanFlag, context_.PreviousLine); });
    ClassifiedAs(kind);
  }

  // The layout of a statement of the kind given.
  void ClassifiedAs(StatementKind kind) {
    switch (kind) {
      case StatementKind::kSingleLineIf:
        if (!Expanded(context_, trap_, Text())) Plain();
        return;
      case StatementKind::kBlockIf:
      case StatementKind::kSelectCase:
      case StatementKind::kWhile:
      case StatementKind::kDo:
      case StatementKind::kFor:
      case StatementKind::kElse:
      case StatementKind::kCase:
      case StatementKind::kEndIf:
      case StatementKind::kEndSelect:
      case StatementKind::kWend:
      case StatementKind::kLoop:
      case StatementKind::kNext:
        LayBlockSteps(context_, trap_, kind, [&] { EmitStatement(); });
        old_lead_kept_ = false;
        return;
      case StatementKind::kSub:
        return ProcedureHeader(NameType::kSubroutine, 4);
      case StatementKind::kFunction:
        return ProcedureHeader(NameType::kFunction, 9);
      case StatementKind::kPlain:
        return Plain();
    }
  }

  // Everything that is not a block statement, comments and empty
  // statements too: at the outermost level a comment keeps the blanks it
  // came with, inside a block every statement stands five columns in.
  // An empty statement (two colons in a row, a line of control
  // characters) is no line of the cleaned copy: a blank line there would
  // vanish when the copy is cleaned again.
  [[gnu::always_inline]] void Plain() {
    if (Text().empty() && context_.modes.CleanFlag == 1) return DropFront();
    if (comment_column_ > 1 && lead_.empty()) {
      trap_.Step([&] { PrependBlanks(comment_column_); });
    } else if (!lead_.empty()) {
      trap_.Step([&] { PrependBlanks(kBlockIndent); });
    }
    EmitStatement();
  }

  // The lead line between this statement and the next, which the pages of
  // a listing draw. A line emitted in full has seen to it (a listing's line
  // leaves it as the lead line stood then), so a statement whose line was
  // the last thing it changed is done.
  void Finish() {
    if (old_lead_kept_) return;
    trap_.Step([&] { KeepLeadLine(context_.structure.OldLeadLine, lead_); });
  }

 private:
  // SUB and FUNCTION: two empty lines, the statement, its index entry, and
  // in the listing modes a box titled with the heading. A procedure is not
  // a block; the lead line stays as it is. The formatter's copy, which
  // keeps the source's blank lines, adds none.
  void ProcedureHeader(NameType index_type, int name_from) {
    DropFront();
    std::string heading;
    trap_.Step([&] {
      const int paren = Position(s_, "(");
      heading = paren > 0 ? Left(s_, paren - 1) : s_;
    });
    BoxLines box = BuildProcBox(context_, trap_, heading);
    if (!context_.keep_blank_lines) {
      EmitEmpty();
      EmitEmpty();
    }
    EmitStatement();
    trap_.Step([&] {
      AddIndexEntry(context_.names, context_.emitter, index_type,
                    TrimLeft(Mid(heading, name_from)));
    });
    if (context_.modes.CleanFlag != 1) {
      old_lead_kept_ = false;
      trap_.Step([&] { EmitProcBox(context_, trap_, box); });
    }
  }

  // The statement as trimmed: past the front that Trim dropped.
  std::string_view Text() const { return std::string_view(s_).substr(front_); }

  // The blanks ahead of the statement where it stands, in place of the
  // dropped front; a statement that would grow too long for a text keeps
  // its place.
  void PrependBlanks(int count) {
    const auto blanks = static_cast<std::size_t>(count);
    if (blanks + s_.size() - front_ > kMaxTextLength) return;
    if (front_ >= blanks) {
      // The front is room enough: the blanks take its end, and when the
      // front is all blanks they stand there already.
      if (front_ > blanks) s_.erase(0, front_ - blanks);
      if (!front_blank_) std::fill_n(s_.begin(), blanks, ' ');
    } else {
      s_.replace(0, front_, blanks, ' ');
    }
    front_ = 0;
  }

  // The dropped front goes (also when no blanks took its place).
  void DropFront() {
    if (front_ == 0) return;
    s_.erase(0, front_);
    front_ = 0;
  }

  void EmitStatement() {
    DropFront();
    trap_.Step([&] {
      EmitLine(context_.emitter, s_);
      old_lead_kept_ = true;
    });
  }
  void EmitEmpty() {
    trap_.Step([&] {
      std::string empty;
      EmitLine(context_.emitter, empty);
    });
  }

  LayoutContext& context_;
  StatementTrap& trap_;
  std::string& lead_;
  std::string& s_;
  int comment_column_ = 0;
  // Whether the statement as it came is a comment, and the blanks ahead of
  // it.
  bool comment_ = false;
  std::size_t leading_blanks_ = 0;
  // The length of the statement without its outer blanks, when the caller
  // measured it.
  std::size_t kept_length_ = 0;
  // A character below kFirstKeptCode in front is dropped, in the clean
  // jobs only a tab.
  bool KeepsFirst(char c) const {
    const auto first = static_cast<unsigned char>(c);
    return first >= kFirstKeptCode || (context_.modes.CleanFlag == 1 && first != '\t');
  }

  // The characters at the front of s_ that Trim dropped and that are not
  // gone yet.
  std::size_t front_ = 0;
  // Whether that front is all blanks.
  bool front_blank_ = true;
  // Whether the statement's line went out in full and the lead line has
  // stayed as it was then.
  bool old_lead_kept_ = false;
  std::optional<std::string> label_;
};

bool Expanded(LayoutContext& context, StatementTrap& trap, std::string_view text) {
  // A block statement in a branch is laid out like one on a line of its
  // own.
  auto lay_piece = [&](std::string& piece) {
    StatementLayout inner(context, trap, piece);
    if (inner.Trim()) {
      inner.Classified();
    } else {
      inner.Plain();
    }
  };
  bool expanded = false;
  trap.Step([&] { expanded = ExpandSingleIf(context, trap, text, lay_piece); });
  return expanded;
}

// The characters a statement can begin with that make it plain at once:
// no block statement, no comment (an apostrophe or REM) and no character
// the front drops begins with one of them.
constexpr std::array<bool, 256> kPlainStarts = [] {
  std::array<bool, 256> plain{};
  for (int c = kFirstKeptCode; c < 256; ++c) {
    plain[c] = !kBlockStatementStarts[c] && c != '\'' && c != 'R' && c != 'r';
  }
  return plain;
}();

// A plain statement's line, and the lead line between this statement and
// the next, which a line emitted in full has seen to.
[[gnu::always_inline]] inline void EmitPlain(LayoutContext& context, StatementTrap& trap,
                                             std::string& s) {
  bool emitted = false;
  trap.Step([&] {
    EmitLine(context.emitter, s);
    emitted = true;
  });
  if (!emitted) {
    trap.Step([&] { KeepLeadLine(context.structure.OldLeadLine, context.structure.LeadLine); });
  }
}

// The blanks a plain statement stands at: those of a block inside one, none
// at the top level or where they would make it too long for a text. Where
// the `available` characters of its room are too few, `grow` makes room
// for the statement behind its blanks; when it cannot, the statement goes
// without them.
template <class Grow>
[[gnu::always_inline]] inline std::size_t PlainIndent(const LayoutContext& context,
                                                      StatementTrap& trap, StatementBounds bounds,
                                                      std::size_t available, Grow&& grow) {
  constexpr auto kBlanks = static_cast<std::size_t>(kBlockIndent);
  const std::size_t length = bounds.length;
  std::size_t indent =
      context.structure.LeadLine.empty() || kBlanks + length > kMaxTextLength ? 0 : kBlanks;
  if (indent > bounds.blanks && available < indent + length) {
    const std::size_t wanted = indent;
    indent = 0;
    trap.Step([&] {
      grow(wanted + length);
      indent = wanted;
    });
  }
  return indent;
}

// A plain statement as the splitter measured it, its first character kept
// and no label: the statement goes to the line in one move, behind the
// blanks it stands at inside a block, in place of its front. The front is
// all blanks, so the blanks it keeps need no writing.
[[gnu::always_inline]] inline void LayPlainInRoom(LayoutContext& context, std::string& s,
                                                  StatementBounds bounds) {
  StatementTrap trap;
  const std::size_t front = bounds.blanks;
  const std::size_t length = bounds.length;
  const std::size_t indent =
      PlainIndent(context, trap, bounds, s.size(), [&](std::size_t size) { s.resize(size); });
  char* const text = s.data();
  if (front != indent) {
    std::memmove(text + indent, text + front, length);
    // A front shorter than the blanks is all blanks: they are written whole.
    if (front < indent) std::memcpy(text, kBlockIndentBlanks.data(), indent);
  }
  s.resize(indent + length);
  EmitPlain(context, trap, s);
}

// The same for a plain statement that stands in the source line: the room
// takes it there in its final form, behind the blanks it stands at inside
// a block. The room holds the statement as it came already.
[[gnu::always_inline]] inline void LayPlainFromLine(LayoutContext& context, std::string& room,
                                                    std::string_view statement,
                                                    StatementBounds bounds) {
  StatementTrap trap;
  const std::size_t front = bounds.blanks;
  const std::size_t length = bounds.length;
  const std::size_t indent = PlainIndent(context, trap, bounds, statement.size(),
                                         [&](std::size_t size) { room.reserve(size); });
  if (front >= indent) {
    // The blanks that stay stand in the line ahead of the statement.
    room.assign(statement.data() + (front - indent), indent + length);
  } else {
    // The front is all blanks; those it lacks are written ahead of it.
    room.assign(kBlockIndentBlanks.data(), indent - front);
    room.append(statement.data(), front + length);
  }
  EmitPlain(context, trap, room);
}

// The statement without its outer blanks at the start of s.
inline void MoveToFront(std::string& s, StatementBounds bounds) {
  if (bounds.blanks != 0) std::memmove(s.data(), s.data() + bounds.blanks, bounds.length);
  s.resize(bounds.length);
}

// The lead line between this statement and the next, which the pages of a
// listing draw, after a statement whose last step changed it.
inline void KeepTheLeadLine(LayoutContext& context, StatementTrap& trap) {
  trap.Step([&] { KeepLeadLine(context.structure.OldLeadLine, context.structure.LeadLine); });
}

// Where a statement stands when its layout begins: in the room, or in the
// source line, from where the room takes it in its final form.
enum class Source { kRoom, kLine };

// The statement as it came, with its outer blanks, as `source` says where.
template <Source kSource>
[[gnu::always_inline]] inline void LayPlain(LayoutContext& context, std::string& room,
                                            std::string_view statement, StatementBounds bounds) {
  if constexpr (kSource == Source::kRoom) {
    LayPlainInRoom(context, room, bounds);
  } else {
    LayPlainFromLine(context, room, statement, bounds);
  }
}

// A block statement as the splitter measured it, with no label.
template <Source kSource>
[[gnu::noinline]] void LayBlockStatement(LayoutContext& context, std::string& room,
                                         std::string_view statement, StatementBounds bounds,
                                         StatementKind kind) {
  StatementTrap trap;
  LayBlockSteps(context, trap, kind, [&] {
    if constexpr (kSource == Source::kRoom) {
      MoveToFront(room, bounds);
    } else {
      room.assign(statement.data() + bounds.blanks, bounds.length);
    }
    trap.Step([&] { EmitLine(context.emitter, room); });
  });
  KeepTheLeadLine(context, trap);
}

// A single-line IF as the splitter measured it, with no label: expanded
// into its block form, or listed as a plain statement when it cannot be.
template <Source kSource>
[[gnu::noinline]] void LaySingleLineIf(LayoutContext& context, std::string& room,
                                       std::string_view statement, StatementBounds bounds) {
  StatementTrap trap;
  if (!Expanded(context, trap, std::string_view(statement.data() + bounds.blanks, bounds.length))) {
    return LayPlain<kSource>(context, room, statement, bounds);
  }
  KeepTheLeadLine(context, trap);
}

// A statement whose kind is known, with no label: laid out step by step.
[[gnu::noinline]] void LayClassified(LayoutContext& context, std::string& s, StatementBounds bounds,
                                     StatementKind kind) {
  StatementTrap trap;
  StatementLayout layout(context, trap, s);
  layout.MeasureCommentColumn(bounds);
  layout.TrimMeasured();
  layout.ClassifiedAs(kind);
  layout.Finish();
}

// Any other statement: a comment, a label, an empty statement, one with a
// front to drop.
[[gnu::noinline]] void LayInFull(LayoutContext& context, std::string& s, StatementBounds bounds) {
  StatementTrap trap;  // armed for this statement, disarmed at its end
  StatementLayout layout(context, trap, s);
  layout.MeasureCommentColumn(bounds);
  if (layout.TrimMeasured()) {
    layout.Label();
    layout.Classified();
    layout.RecordLabel();
  } else {
    layout.Plain();
  }
  layout.Finish();
}

// The statement as it came, with its outer blanks, in the room or in the
// line as `source` says; the room holds it already or can hold it without
// growing.
template <Source kSource>
[[gnu::always_inline]] inline void LayMeasured(LayoutContext& context, std::string& room,
                                               std::string_view statement, StatementBounds bounds) {
  // Most statements are plain or a block statement, without a label, and
  // their first character is kept: their kind is told from the text as it
  // came.
  if (bounds.length != 0) {
    const std::string_view kept(statement.data() + bounds.blanks, bounds.length);
    if (kept.back() != ':') {
      const auto first = static_cast<unsigned char>(kept.front());
      if (kPlainStarts[first]) return LayPlain<kSource>(context, room, statement, bounds);
      if (kBlockStatementStarts[first]) {
        // Most names that begin like a keyword go on differently at once.
        if (!MayBeABlockStatement(kept)) {
          return LayPlain<kSource>(context, room, statement, bounds);
        }
        const StatementKind kind =
            ClassifyStatement(kept, context.modes.CleanFlag, context.PreviousLine);
        if (kind == StatementKind::kPlain) {
          return LayPlain<kSource>(context, room, statement, bounds);
        }
        if (HasBlockSteps(kind)) {
          return LayBlockStatement<kSource>(context, room, statement, bounds, kind);
        }
        if (kind == StatementKind::kSingleLineIf) {
          return LaySingleLineIf<kSource>(context, room, statement, bounds);
        }
        if constexpr (kSource == Source::kLine) room.assign(statement);
        return LayClassified(context, room, bounds, kind);
      }
    }
  }
  if constexpr (kSource == Source::kLine) room.assign(statement);
  LayInFull(context, room, bounds);
}

}  // namespace

void LayoutStatement(LayoutContext& context, std::string& StatementText) {
  const std::size_t blanks = LeadingBlanks(StatementText);
  const std::size_t length =
      TrimEndOutsideString(std::string_view(StatementText).substr(blanks)).size();
  LayMeasured<Source::kRoom>(context, StatementText, StatementText,
                             StatementBounds{blanks, length});
}

void LayoutStatement(LayoutContext& context, std::string_view statement, StatementBounds bounds,
                     std::string& room) {
  // The room is made to hold the statement as it came before any step, as
  // when the statement is put there first: what the layout writes there
  // later needs no more, but for the blanks of a block.
  if (room.capacity() < statement.size()) room.reserve(statement.size());
  LayMeasured<Source::kLine>(context, room, statement, bounds);
}

}  // namespace strata
