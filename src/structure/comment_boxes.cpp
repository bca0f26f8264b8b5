#include "structure/comment_boxes.h"

#include <string>

#include "console/box_chars.h"
#include "console/text_rules.h"
#include "listing/emit_line.h"
#include "program.h"
#include "structure/block_classifier.h"
#include "traps/statement_trap.h"

namespace strata {
namespace {

// Behind the lead line every box line ends at this column ...
constexpr int kBoxEnd = 78;
// ... also the boxes that stand behind five blanks.
constexpr int kIndentedBoxEnd = 73;
constexpr std::string_view kBoxIndent = "     ";

int Length(std::string_view s) { return static_cast<int>(s.size()); }

// One box line: the prefix, an apostrophe, the left corner or side,
// FrameWidth - 3 fill characters and the right corner or side. A frame
// narrower than 3 cannot be built.
std::string FrameLine(std::string_view prefix, int frame_width, char left, char fill, char right) {
  std::string inner = Repeat(frame_width - 3, fill);
  std::string line = Join(prefix, "'");
  line = Join(line, std::string(1, left));
  line = Join(line, inner);
  return Join(line, std::string(1, right));
}

// The three lines, each its own step: what fails to build stays empty.
BoxLines BuildFrame(StatementTrap& trap, int frame_width, std::string_view prefix) {
  BoxLines box;
  trap.Step([&] {
    box.BoxTop = FrameLine(prefix, frame_width, kBoxTopLeft, kBoxHorizontal, kBoxTopRight);
  });
  trap.Step(
      [&] { box.BoxMiddle = FrameLine(prefix, frame_width, kBoxVertical, ' ', kBoxVertical); });
  trap.Step([&] {
    box.BoxBottom = FrameLine(prefix, frame_width, kBoxBottomLeft, kBoxHorizontal, kBoxBottomRight);
  });
  return box;
}

// Writes the title into the middle line from the position on, never making
// the line longer; a position below 1 or past the end fails and leaves the
// line untitled. A wide title may cover the side of the frame.
void PlaceTitle(StatementTrap& trap, BoxLines& box, int position, std::string_view title) {
  trap.Step([&] { Overwrite(box.BoxMiddle, position, title); });
}

// A comment box goes to the cleaned copy and must stay a comment there: a
// title that would start on or ahead of the apostrophe (the first character
// after the prefix) starts right after it instead.
void PlaceCommentTitle(StatementTrap& trap, BoxLines& box, int position, std::string_view title,
                       std::string_view prefix) {
  const int apostrophe = Length(prefix) + 1;
  PlaceTitle(trap, box, position >= 1 && position <= apostrophe ? apostrophe + 1 : position, title);
}

void EmitBoxLines(Program& program, StatementTrap& trap, const BoxLines& box,
                  std::string_view prefix) {
  for (const std::string* line : {&box.BoxTop, &box.BoxMiddle, &box.BoxBottom}) {
    trap.Step([&] {
      std::string text = Join(prefix, *line);
      EmitLine(program, text);
    });
  }
}

void BlankLeadLine(Program& program, StatementTrap& trap) {
  std::string& lead = program.structure.LeadLine;
  trap.Step([&] { lead = Repeat(Length(lead), ' '); });
}

// The frame width of a box that ends at the column behind the lead line.
int FrameWidthBehindLead(Program& program, StatementTrap& trap, int box_end) {
  int frame_width = 0;
  trap.Step([&] { frame_width = box_end - Length(program.structure.LeadLine); });
  return frame_width;
}

// A comment box: frame, centred title, the three lines behind the prefix.
void CommentBox(Program& program, StatementTrap& trap, int box_end, std::string_view title,
                std::string_view frame_prefix, std::string_view emit_prefix) {
  const int frame_width = FrameWidthBehindLead(program, trap, box_end);
  BoxLines box = BuildFrame(trap, frame_width, frame_prefix);
  int position = 0;
  trap.Step([&] { position = CommentTitlePosition(frame_width, Length(title)); });
  PlaceCommentTitle(trap, box, position, title, frame_prefix);
  EmitBoxLines(program, trap, box, emit_prefix);
}

}  // namespace

int CommentTitlePosition(int frame_width, int title_length) {
  return RoundToInt(frame_width / 2 - title_length / 2.0);
}

int ProcTitlePosition(int frame_width, int title_length) {
  return RoundToInt((frame_width - title_length) / 2.0);
}

bool BoxAllowed(const Program& program) {
  return program.modes.CommentFlag == 1 && !IsCommentLine(program.emitter.PreviousLine);
}

void BlockBox(Program& program, StatementTrap& trap, std::string_view title) {
  BlankLeadLine(program, trap);
  CommentBox(program, trap, kBoxEnd, title, "", "");
}

void CaseBox(Program& program, StatementTrap& trap) {
  BlankLeadLine(program, trap);
  CommentBox(program, trap, kIndentedBoxEnd, kCaseBoxTitle, "", kBoxIndent);
}

void LabelBox(Program& program, StatementTrap& trap) {
  // The five blanks belong to the lines themselves, and the title position
  // counts them.
  CommentBox(program, trap, kIndentedBoxEnd, kLabelBoxTitle, kBoxIndent, "");
}

BoxLines BuildProcBox(Program& program, StatementTrap& trap, std::string_view heading) {
  const int frame_width = FrameWidthBehindLead(program, trap, kBoxEnd);
  BoxLines box = BuildFrame(trap, frame_width, "");
  int position = 0;
  trap.Step([&] { position = ProcTitlePosition(frame_width, Length(heading)); });
  PlaceTitle(trap, box, position, heading);
  return box;
}

void EmitProcBox(Program& program, StatementTrap& trap, const BoxLines& box) {
  EmitBoxLines(program, trap, box, "");
}

}  // namespace strata
