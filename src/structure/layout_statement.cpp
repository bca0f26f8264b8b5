#include "structure/layout_statement.h"

#include <cstddef>
#include <string>
#include <string_view>

#include "basic/block_keywords.h"
#include "basic/cut_statement.h"
#include "basic/words.h"
#include "console/text_rules.h"
#include "listing/emit_line.h"
#include "listing/name_index.h"
#include "structure/block_classifier.h"
#include "structure/comment_boxes.h"
#include "structure/layout_buffers.h"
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

// Expands the single-line IF into its block form; false when it is not
// expanded (and nothing of it went out).
bool Expanded(LayoutContext& context, StatementTrap& trap, std::string_view text);

// The steps of laying out one statement, in order. Every elementary action
// runs through the trap, so a failing one is abandoned and the next
// follows. The statement is read where it stands; its lines are made in
// the layout's buffer.
class StatementLayout {
 public:
  StatementLayout(LayoutContext& context, StatementTrap& trap, CutStatement statement)
      : context_(context),
        trap_(trap),
        lead_(context.structure.LeadLine),
        line_(context.buffers.line),
        statement_(statement) {}

  void Lay() {
    if (Trim()) {
      Label();
      ClassifiedAs(Kind());
      RecordLabel();
    } else {
      Plain();
    }
    Finish();
  }

 private:
  // The statement without its outer blanks, which the splitter measured,
  // and without the control characters (in the clean jobs only tabs) in
  // front; blanks at the end that belong to a string left open there are
  // part of the program and stay. A comment (an apostrophe or a REM
  // remark) keeps the number of blanks it came with. Returns false when
  // what is left is empty or a comment: it is listed as a plain statement
  // without being classified.
  bool Trim() {
    text_ = statement_.Kept();
    if (BeginsARemarkAt(statement_.text, statement_.blanks)) {
      comment_column_ = static_cast<int>(statement_.blanks);
      return false;
    }
    while (!text_.empty() && !KeepsFirst(text_.front())) {
      text_.remove_prefix(1);
      text_ = TrimEndOutsideString(text_.substr(LeadingBlanks(text_)));
      if (IsCommentLine(text_)) return false;
      front_blank_ = false;
    }
    return !text_.empty();
  }

  // A character below kFirstKeptCode in front is dropped, in the clean
  // jobs only a tab.
  bool KeepsFirst(char c) const {
    const auto first = static_cast<unsigned char>(c);
    return first >= kFirstKeptCode || (context_.modes.CleanFlag == 1 && first != '\t');
  }

  // A statement without a blank that ends with a colon is a label: it
  // gets its box and is then classified like any statement. A colon in a
  // string or in a remark makes no label (a statement of a single-line IF
  // may end so, and its line must read the same when the copy is cleaned
  // again).
  void Label() {
    if (text_.back() != ':' || text_.find_first_of(" \"'") != std::string_view::npos) return;
    label_ = text_;
    if (BoxAllowed(context_)) trap_.Step([&] { LabelBox(context_, trap_); });
  }

  // The label is recorded once its line is out, with the page it was
  // printed on: a label on the first line of a page belongs to that page,
  // not to the one before its header.
  void RecordLabel() {
    if (label_.empty()) return;
    trap_.Step([&] { AddIndexEntry(context_.names, context_.emitter, NameType::kLabel, label_); });
  }

  // The kind of the statement. Most statements (assignments, PRINT,
  // GOSUB) begin with two characters that begin no block statement's
  // keyword: they are plain without a look at the rest. (This look saves
  // 1 to 2 % of the clean job's instructions, 0.5 to 1 % of print's.)
  StatementKind Kind() {
    if (!MayBeABlockStatement(text_)) return StatementKind::kPlain;
    StatementKind kind = StatementKind::kPlain;
    trap_.Step(
        [&] { kind = ClassifyStatement(text_, context_.modes.CleanFlag, context_.PreviousLine); });
    return kind;
  }

  // The layout of a statement of the kind given.
  void ClassifiedAs(StatementKind kind) {
    switch (kind) {
      case StatementKind::kSingleLineIf:
        if (!Expanded(context_, trap_, text_)) Plain();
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
        BlockSteps(kind);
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

  // The steps of a block statement around its own line: the lead line is
  // opened, marked or closed, and in the modes with boxes a box goes ahead
  // of an opener's or a CASE's line. A branch or a closer with no open
  // block has no unit to change: it is listed at the left margin and the
  // lead line stays empty. The lead line has changed after the line in
  // every case.
  void BlockSteps(StatementKind kind) {
    auto set_last_unit = [&](std::string_view unit) {
      if (!lead_.empty()) trap_.Step([&] { SetLastUnit(lead_, unit); });
    };
    auto open = [&](std::string_view box_title) {
      trap_.Step([&] { OpenLeadLine(lead_); });
      if (BoxesHere(context_)) trap_.Step([&] { BlockBox(context_, trap_, box_title); });
      Emit(0);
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
        Emit(0);
        return set_last_unit(kContinueMarker);
      case StatementKind::kCase:
        set_last_unit(kBranchMarker);
        if (BoxesHere(context_)) trap_.Step([&] { CaseBox(context_, trap_); });
        Emit(0);
        return set_last_unit(kContinueMarker);
      case StatementKind::kEndIf:
      case StatementKind::kEndSelect:
      case StatementKind::kWend:
      case StatementKind::kLoop:
      case StatementKind::kNext:
        set_last_unit(kCloseMarker);
        Emit(0);
        if (!lead_.empty()) trap_.Step([&] { CloseLeadLine(lead_); });
        return;
      case StatementKind::kSingleLineIf:
      case StatementKind::kSub:
      case StatementKind::kFunction:
      case StatementKind::kPlain:
        return;  // no block statement
    }
  }

  // Everything that is not a block statement, comments and empty
  // statements too: at the outermost level a comment keeps the blanks it
  // came with, inside a block every statement stands five columns in; a
  // statement that would grow too long for a text goes without them.
  // An empty statement (two colons in a row, a line of control
  // characters) is no line of the cleaned copy: a blank line there would
  // vanish when the copy is cleaned again.
  void Plain() {
    if (text_.empty() && context_.modes.CleanFlag == 1) return;
    std::size_t indent = 0;
    if (comment_column_ > 1 && lead_.empty()) {
      indent = static_cast<std::size_t>(comment_column_);
    } else if (!lead_.empty()) {
      indent = kBlockIndent;
    }
    if (indent + text_.size() > kMaxTextLength) indent = 0;
    Emit(indent);
  }

  // SUB and FUNCTION: two empty lines, the statement, its index entry, and
  // in the listing modes a box titled with the heading. A procedure is not
  // a block; the lead line stays as it is. The formatter's copy, which
  // keeps the source's blank lines, adds none.
  void ProcedureHeader(NameType index_type, int name_from) {
    std::string heading;
    trap_.Step([&] {
      const int paren = Position(text_, "(");
      heading = paren > 0 ? Left(text_, paren - 1) : std::string(text_);
    });
    BoxLines box = BuildProcBox(context_, trap_, heading);
    if (!context_.keep_blank_lines) {
      EmitEmpty();
      EmitEmpty();
    }
    Emit(0);
    trap_.Step([&] {
      AddIndexEntry(context_.names, context_.emitter, index_type,
                    TrimLeft(Mid(heading, name_from)));
    });
    if (context_.modes.CleanFlag != 1) {
      old_lead_kept_ = false;
      trap_.Step([&] { EmitProcBox(context_, trap_, box); });
    }
  }

  // The lead line between this statement and the next, which the pages of
  // a listing draw. A line emitted in full has seen to it (a listing's line
  // leaves it as the lead line stood then), so a statement whose line was
  // the last thing it changed is done.
  void Finish() {
    if (old_lead_kept_) return;
    trap_.Step([&] { KeepLeadLine(context_.structure.OldLeadLine, lead_); });
  }

  // The statement's line: `indent` blanks (none, those it came with or
  // those of a block), then the statement. Blanks that stood in front of
  // the statement as it came serve as the indentation where there are
  // enough of them, so that the line is made in one move.
  void Emit(std::size_t indent) {
    const auto in_front = static_cast<std::size_t>(text_.data() - statement_.text.data());
    if (front_blank_ && indent <= in_front) {
      line_.assign(text_.data() - indent, indent + text_.size());
    } else {
      // (Only the blanks of a block are written here: a comment's stood in
      // front of it.)
      if (indent <= kBlockIndentBlanks.size()) {
        line_.assign(kBlockIndentBlanks.data(), indent);
      } else {
        line_.assign(indent, ' ');
      }
      line_.append(text_);
    }
    trap_.Step([&] {
      EmitLine(context_.emitter, line_);
      old_lead_kept_ = true;
    });
  }
  void EmitEmpty() {
    trap_.Step([&] {
      line_.clear();
      EmitLine(context_.emitter, line_);
    });
  }

  LayoutContext& context_;
  StatementTrap& trap_;
  std::string& lead_;
  // The line being emitted.
  std::string& line_;
  const CutStatement statement_;
  // The statement as trimmed, where it stands.
  std::string_view text_;
  // Whether all that stands in front of text_ in the statement is blanks.
  bool front_blank_ = true;
  int comment_column_ = 0;
  // Whether the statement's line went out in full and the lead line has
  // stayed as it was then.
  bool old_lead_kept_ = false;
  // The label, where the statement is one.
  std::string_view label_;
};

bool Expanded(LayoutContext& context, StatementTrap& trap, std::string_view text) {
  // A block statement in a branch is laid out like one on a line of its
  // own.
  auto lay_piece = [&](std::string_view piece) { LayoutStatement(context, Measured(piece)); };
  bool expanded = false;
  trap.Step([&] { expanded = ExpandSingleIf(context, trap, text, lay_piece); });
  return expanded;
}

}  // namespace

void LayoutStatement(LayoutContext& context, CutStatement StatementText) {
  StatementTrap trap;  // armed for this statement, disarmed at its end
  StatementLayout(context, trap, StatementText).Lay();
}

}  // namespace strata
