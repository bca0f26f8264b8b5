#include "listing/emit_line.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "basic/words.h"
#include "console/box_chars.h"
#include "console/text_rules.h"
#include "listing/emitter.h"
#include "listing/keywords.h"
#include "listing/lead_line_state.h"

namespace strata {
namespace {

// The layout of a listing line and a printed page.
constexpr int kLineWidth = 78;      // lead line + indent + text
constexpr int kRightmostCut = 73;   // less the lead line and the indent
constexpr int kIndentWidth = 10;    // blanks in front of a continuation piece
constexpr int kPageBreakAt = 60;    // LineNumber that starts a new page
constexpr int kBoxBreakAbove = 57;  // ... for a line that opens a comment box
constexpr int kPageLength = 66;     // physical lines per page

constexpr std::string_view kCut = "//";

int Length(std::string_view s) { return static_cast<int>(s.size()); }

void AddLines(EmitterState& state, int count) {
  const long sum = long{state.LineNumber} + count;
  // The usual count stays far inside the 16-bit range; only a count that
  // may leave it is checked.
  if (sum >= 0 && sum <= 30000) {
    state.LineNumber = static_cast<int16_t>(sum);
  } else {
    state.LineNumber = CheckedInt(sum);
  }
}

// A comment box starts with an apostrophe and the top-left corner.
bool OpensCommentBox(std::string_view text) {
  std::string_view rest = text.substr(LeadingBlanks(text));
  return rest.size() >= 2 && rest[0] == '\'' && rest[1] == kBoxTopLeft;
}

// OldLeadLine followed by line on the screen and, with the printer on, on
// the printer.
void PrintBehindOldLead(Emitter& emitter, std::string_view line, bool to_screen, bool to_printer) {
  const std::string& old_lead = emitter.lead.OldLeadLine;
  if (to_screen) emitter.screen().TakeFrame(old_lead, line);
  if (to_printer) emitter.printer()->TakeFrame(old_lead, line);
}

// The rest of the page as OldLeadLine alone, line by line to the screen
// and the printer, so that the structure lines run on to the page's end.
void FillPage(Emitter& emitter) {
  const bool printer = emitter.printer() != nullptr;
  for (int line = 1; line <= kPageLength - emitter.state.LineNumber; ++line) {
    PrintBehindOldLead(emitter, "", true, false);
    if (printer) PrintBehindOldLead(emitter, "", false, true);
  }
  emitter.state.LineNumber = 1;
}

// The framed header of the page about to begin, with the file name, the
// date and the page number, sized to stand behind OldLeadLine so that it
// never passes the line width.
const EmitterState::HeaderFrame& MakeHeaderFrame(Emitter& emitter) {
  EmitterState& state = emitter.state;
  const int box_width = kLineWidth - Length(emitter.lead.OldLeadLine);
  const std::string page_text = NumberText(state.PageNumber);
  // The title is made in a buffer kept from page to page.
  std::string& header = state.header_title;
  header.assign(emitter.source_name);
  header.append(" ");
  header.append(emitter.console.DateText());
  header.append(" PAGE#");
  header.append(page_text);

  // The frame of each width is made once.
  EmitterState::HeaderFrame& frame = state.header_frames[std::clamp(box_width, 1, kLineWidth)];
  if (frame.width != box_width) {
    frame.width = box_width;
    frame.top.clear();
    frame.blank_middle.clear();
    frame.bottom.clear();
    // A lead line too deep for a frame leaves the three header lines empty.
    if (box_width - 2 >= 0) {
      frame.top = kBoxTopLeft + Repeat(box_width - 2, kBoxHorizontal) + kBoxTopRight;
      frame.blank_middle = kBoxVertical + Repeat(box_width - 2, ' ') + kBoxVertical;
      frame.bottom = kBoxBottomLeft + Repeat(box_width - 2, kBoxHorizontal) + kBoxBottomRight;
    }
  }
  std::string& middle = frame.middle;
  middle.assign(frame.blank_middle);
  if (Length(header) + 2 >= Length(middle)) {
    header.assign("PAGE #");
    header.append(page_text);
  }
  int position = RoundToInt(box_width / 2 - Length(header) / 2.0);
  if (position < 1) position = 1;
  if (!middle.empty()) Overwrite(middle, position, header);
  return frame;
}

// The page's header: made only where the screen or the printer shows it;
// elsewhere (the batch listing) the page still counts and its three lines
// move the cursor on (list --html 127.5 M -> 126.4 M instructions,
// callgrind, 50,000 lines).
void PrintPageHeader(Emitter& emitter) {
  EmitterState& state = emitter.state;
  const bool on_screen = emitter.screen().on_screen();
  const EmitterState::HeaderFrame* frame =
      on_screen || emitter.printer() != nullptr ? &MakeHeaderFrame(emitter) : nullptr;

  // Pages count on past 32767; the header then shows the longer number.
  if (state.PageNumber == INT32_MAX) Raise(Condition::kOverflow);
  ++state.PageNumber;
  // The frame's lines move a screen nobody sees on at once: print 102.86 M
  // -> 102.73 M instructions (callgrind, 50,000 lines).
  if (on_screen) {
    for (const std::string* line : {&frame->top, &frame->middle, &frame->bottom}) {
      PrintBehindOldLead(emitter, *line, true, false);
    }
  } else {
    emitter.screen().MoveOn(3);
  }
  if (emitter.printer() != nullptr) {
    for (const std::string* line : {&frame->top, &frame->middle, &frame->bottom}) {
      PrintBehindOldLead(emitter, *line, false, true);
    }
  }
  AddLines(state, 2);
}

// The marker that the pieces after the first show in place of the last
// unit of the lead line: the opening, branching or closing arrow is shown
// on the first piece only. Returns false for a unit it does not know.
bool RewriteLastUnit(std::string& lead) {
  if (lead.size() < 5) return false;
  std::string_view unit = std::string_view(lead).substr(lead.size() - 5);
  if (unit == kOpenMarker || unit == kContinueMarker || unit == kBranchMarker) {
    lead.replace(lead.size() - 5, 5, kContinueMarker);
    return true;
  }
  if (unit == kCloseMarker) {
    lead.replace(lead.size() - 5, 5, "     ");
    return true;
  }
  return false;
}

// The cut position for a piece that does not fit: the rightmost blank at
// or left of the rightmost cut, or a hard cut when there is none or the
// blank lies too far left. 0 or less means no cut is possible.
int CutPosition(std::string_view text, int lead_length, int indent) {
  const int start = kRightmostCut - lead_length - indent;
  int cut = 0;
  for (int position = std::min(start, Length(text)); position >= 1; --position) {
    if (text[position - 1] == ' ') {
      cut = position;
      break;
    }
  }
  // Without a blank the cut is made at the same width, so that no
  // continuation piece comes out wider than the others.
  if (cut == 0) cut = kRightmostCut - lead_length - indent;
  const double lowest_blank = (kRightmostCut - lead_length - indent) / 2.0;
  if (lead_length + Length(text) > kLineWidth && cut < lowest_blank) {
    cut = kRightmostCut - lead_length - indent;
  }
  return cut;
}

// One piece through the highlighter, then on the screen behind LeadLine (and
// to the listing sink, when there is one) and, with the printer on, on the
// printer. The piece starts where the scan of the piece before it stopped,
// so that a string or remark cut in two stays as written.
void SendPiece(Emitter& emitter, std::string_view piece) {
  EmitterState& state = emitter.state;
  HighlightedPiece& highlighted = state.highlighted;
  ScreenTaker& screen = emitter.screen();
  // The piece is drawn for a person at the screen or for the sink; on a
  // screen nobody sees, with no sink, the line only moves the cursor on.
  const bool draw = screen.draws();
  const PieceModes modes{.clean = emitter.copy() != nullptr,
                         .continuation = state.ContinuationFlag == 1,
                         .comment_line = emitter.comment_line_flag == 1};
  if (modes.clean && !draw) {
    // The cleaned copy takes the piece as it stands and nobody sees it drawn:
    // the highlighter has nothing to do, and the piece goes straight to
    // PreviousLine, as long a text as it may make.
    std::string& made = emitter.PreviousLine;
    made.assign(piece);
    const std::size_t first = LeadingBlanks(piece);
    const bool comment = first < piece.size() && piece[first] == '\'';
    if (!comment) CheckLength(made);
    highlighted.quote = comment || modes.comment_line ? QuoteState::kRemark : QuoteState::kCode;
    screen.MoveOn();
    return;
  }
  const std::string& lead = emitter.lead.LeadLine;
  if (!draw) {
    // Nothing is shown: the piece is made straight into PreviousLine, which
    // keeps the piece before it when this one fails.
    KEYWORDS(emitter.keywords, piece, modes, highlighted.quote, highlighted, emitter.PreviousLine);
    screen.MoveOn();
  } else {
    std::string& shown = state.shown_piece;
    KEYWORDS(emitter.keywords, piece, modes, highlighted.quote, highlighted, shown);
    // The source's own text is in its encoding; the lead line and a line
    // Strata made are code page 437.
    screen.Take(lead, shown, state.made_line ? TextEncoding::kCp437 : state.source_encoding);
    // The piece becomes PreviousLine once it is shown; the buffer of the one
    // before it is kept for the next piece.
    emitter.PreviousLine.swap(shown);
  }
  if (PrinterTaker* printer = emitter.printer()) {
    printer->Take(lead, emitter.PreviousLine, state.made_line);
  }
}

}  // namespace

namespace {

void EmitPieces(Emitter& emitter, std::string& text) {
  EmitterState& state = emitter.state;
  std::string& lead = emitter.lead.LeadLine;
  CopyTaker* const copy = emitter.copy();
  const bool clean = copy != nullptr;
  const bool count_cut_pieces = emitter.printer() != nullptr || state.printout_pages;

  if (clean) lead.assign(lead.size(), ' ');
  state.ContinuationFlag = 0;

  for (;;) {
    if (!clean) {
      if (state.LineNumber >= kPageBreakAt ||
          (state.LineNumber > kBoxBreakAbove && OpensCommentBox(text))) {
        FillPage(emitter);
      }
      if (state.LineNumber == 1) PrintPageHeader(emitter);
    }
    const int indent = state.ContinuationFlag == 1 ? kIndentWidth : 0;
    if (clean) break;
    const int lead_length = Length(lead);
    if (lead_length + Length(text) + indent <= kLineWidth) break;

    // A cut is made only where it makes progress: at a position of at
    // least 1 and, on a continuation piece, leaving a shorter text than it
    // takes. Otherwise the rest goes out whole as the last piece, so that
    // a very deep lead line cannot keep the loop going for ever.
    const int cut = CutPosition(text, lead_length, indent);
    if (cut < 1) break;
    const int rest_length = Length(kCut) + std::max(0, Length(text) - cut);
    if (state.ContinuationFlag == 1 && rest_length >= Length(text)) break;

    std::string piece = Join(Left(text, cut), kCut);
    text = Join(kCut, Mid(text, cut + 1));
    SendPiece(emitter, piece);
    if (count_cut_pieces) AddLines(state, 1);

    state.ContinuationFlag = 1;
    if (!lead.empty() && RewriteLastUnit(lead)) emitter.lead.OldLeadLine = lead;

    if (Length(lead) + Length(text) + indent + kIndentWidth <= kLineWidth) break;
  }

  SendPiece(emitter, text);
  if (clean) copy->TakeMade(lead, emitter.PreviousLine);
  KeepLeadLine(emitter.lead.OldLeadLine, lead);
  // Nothing reads the count in clean mode, where it would otherwise run
  // past the 16-bit range on a long file and fail every later line.
  if (!clean || state.LineNumber < INT16_MAX) AddLines(state, 1);
}

// A line of the cleaned copy that nobody sees drawn and no printer takes
// (the batch clean jobs): it is never cut, and it goes into the copy's
// buffer as the blanks of the lead line and the text, without the blanks at
// its end outside a string. The lead line shows nowhere, so it is not
// blanked first, and OldLeadLine, which only the pages of a listing read,
// stays as it is. Beside EmitPieces it saves 21 % of clean --stdout's
// instructions and about 7 % of its time (paired runs on 500,000 lines).
void EmitCopyLine(Emitter& emitter, std::string& text) {
  EmitterState& state = emitter.state;
  state.ContinuationFlag = 0;
  // The layout of the next statement looks back at this line.
  emitter.PreviousLine.assign(text);
  const std::size_t blanks = emitter.lead.LeadLine.size();
  if (blanks + text.size() > kMaxTextLength) {
    // The line is made whole before it is trimmed: one too long for a text
    // fails even when its trimmed form would fit. Code too long for a text
    // fails before the line moves the cursor on; a comment of any length
    // passes the highlighter, and fails after.
    const std::size_t first = LeadingBlanks(text);
    const bool comment = first < text.size() && text[first] == '\'';
    if (text.size() > kMaxTextLength && !comment) CheckLength(text);
    emitter.screen().MoveOn();
    Raise(Condition::kIllegalFunctionCall);
  }
  emitter.screen().MoveOn();
  emitter.copy()->TakeKept(blanks, TrimEndOutsideString(text));
  // Nothing reads the count in clean mode; it stays inside the 16-bit range.
  if (state.LineNumber < INT16_MAX) ++state.LineNumber;
}

}  // namespace

Emitter::Emitter(Console& console_in, const Modes& modes_in, const KeywordTable& keywords_in,
                 EmitterState& state_in, LeadLineState& lead_in, std::string& previous_line,
                 const std::string& source_name_in, const int16_t& comment_line_flag_in,
                 ListingSink* sink, CopyLineRunner& copy_runner)
    : console(console_in),
      modes(modes_in),
      keywords(keywords_in),
      state(state_in),
      lead(lead_in),
      PreviousLine(previous_line),
      source_name(source_name_in),
      comment_line_flag(comment_line_flag_in),
      screen_(console_in, sink),
      copy_runner_(copy_runner) {
  if (modes.PrinterFlag == 1) printer_.emplace(console, state.source_encoding);
  if (modes.CleanFlag == 1) copy_.emplace(console);
  copy_only_ = copy_ && !printer_ && !screen_.draws();
}

bool EmitMadeCopyLines(Emitter& emitter, std::string_view copy, int count, std::string_view last) {
  EmitterState& state = emitter.state;
  // Lines none of which can fail: each shorter than a text may be, and the
  // last one taken into PreviousLine without making room for it.
  if (!emitter.copy_only() || copy.size() > kMaxTextLength ||
      emitter.PreviousLine.capacity() < last.size() || !emitter.copy()->TakeMadeLines(copy)) {
    return false;
  }
  state.ContinuationFlag = 0;
  emitter.PreviousLine.assign(last);
  emitter.screen().MoveOn(count);
  // Nothing reads the count in clean mode; it stays inside the 16-bit range.
  state.LineNumber = static_cast<int16_t>(std::min(state.LineNumber + count, int{INT16_MAX}));
  return true;
}

void EmitLine(Emitter& emitter, std::string& text) {
  if (emitter.copy() == nullptr) return EmitPieces(emitter, text);
  // A line of a clean mode; one that only the copy takes is never cut.
  emitter.copy_runner().Run(emitter.copy_only() ? EmitCopyLine : EmitPieces, emitter, text);
}

}  // namespace strata
