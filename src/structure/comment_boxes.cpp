#include "structure/comment_boxes.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <string>

#include "console/box_chars.h"
#include "console/cp437.h"
#include "console/text_rules.h"
#include "listing/emit_line.h"
#include "listing/emitter.h"
#include "structure/block_classifier.h"
#include "structure/layout_buffers.h"
#include "structure/layout_context.h"
#include "traps/statement_trap.h"

namespace strata {
namespace {

// Behind the lead line every box line ends at this column ...
constexpr int kBoxEnd = 78;
// ... also the boxes that stand behind five blanks.
constexpr int kIndentedBoxEnd = 73;
constexpr std::string_view kBoxIndent = "     ";

int Length(std::string_view s) { return static_cast<int>(s.size()); }

// The corners or sides and the fill of one box line.
struct FrameShape {
  char left;
  char fill;
  char right;
};
constexpr FrameShape kTopShape{kBoxTopLeft, kBoxHorizontal, kBoxTopRight};
constexpr FrameShape kMiddleShape{kBoxVertical, ' ', kBoxVertical};
constexpr FrameShape kBottomShape{kBoxBottomLeft, kBoxHorizontal, kBoxBottomRight};

// Appends one box line: the prefix, an apostrophe, the left corner or side,
// FrameWidth - 3 fill characters and the right corner or side. A frame
// narrower than 3 cannot be built: nothing is appended.
void AppendFrameLine(std::string& line, std::string_view prefix, int frame_width,
                     const FrameShape& shape) {
  if (frame_width < 3) return;
  const std::size_t from = line.size();
  const auto fill = static_cast<std::size_t>(frame_width - 3);
  line.resize(from + prefix.size() + 3 + fill);
  char* out = std::copy(prefix.begin(), prefix.end(), line.data() + from);
  *out++ = '\'';
  *out++ = shape.left;
  out = std::fill_n(out, fill, shape.fill);
  *out = shape.right;
}

// Writes the title into the box line that stands in `line` from offset
// box_from on, from the position of the box line on, never making the
// line longer; a position below 1 or past the end of the box line leaves
// it untitled. A wide title may cover the side of the frame.
void WriteTitle(std::string& line, std::size_t box_from, int position, std::string_view title) {
  const std::size_t box_length = line.size() - box_from;
  if (position < 1 || static_cast<std::size_t>(position) > box_length) return;
  const std::size_t at = static_cast<std::size_t>(position) - 1;
  const std::size_t count = std::min(title.size(), box_length - at);
  std::copy_n(title.data(), count, line.data() + box_from + at);
}

// A comment box goes to the cleaned copy and must stay a comment there: a
// title that would start on or ahead of the apostrophe (the first character
// after the prefix) starts right after it instead.
int CommentTitleStart(int position, std::string_view prefix) {
  const int apostrophe = Length(prefix) + 1;
  return position >= 1 && position <= apostrophe ? apostrophe + 1 : position;
}

void BlankLeadLine(LayoutContext& context) {
  std::string& lead = context.structure.LeadLine;
  std::fill(lead.begin(), lead.end(), ' ');
}

// The frame width of a box that ends at the column behind the lead line.
int FrameWidthBehindLead(const LayoutContext& context, int box_end) {
  return box_end - Length(context.structure.LeadLine);
}

constexpr const FrameShape* kBoxShapes[3] = {&kTopShape, &kMiddleShape, &kBottomShape};

// One line of a comment box, made in `line`.
void MakeBoxLine(std::string& line, int frame_width, int position, std::string_view title,
                 std::string_view frame_prefix, std::string_view emit_prefix,
                 const FrameShape& shape) {
  line.assign(emit_prefix);
  AppendFrameLine(line, frame_prefix, frame_width, shape);
  if (&shape == &kMiddleShape) WriteTitle(line, emit_prefix.size(), position, title);
}

// Where the title of a comment box of this frame width starts.
int CommentBoxTitleStart(int frame_width, std::string_view title, std::string_view frame_prefix) {
  return CommentTitleStart(CommentTitlePosition(frame_width, Length(title)), frame_prefix);
}

// The place of the made boxes that a box of this title, frame width and
// prefixes is kept in. The frame width changes by a unit of the lead line
// from one depth to the next, which moves the place by forty: sixteen
// depths in a row take different places, and the lengths of the titles
// and prefixes set the boxes of one depth apart.
std::size_t MadeBoxPlace(int frame_width, std::string_view title, std::string_view frame_prefix,
                         std::string_view emit_prefix) {
  const std::size_t key = static_cast<unsigned>(frame_width) * 8 + title.size() * 2 +
                          frame_prefix.size() * 3 + emit_prefix.size() * 7;
  return key % kMadeBoxPlaces;
}

// One line of a made box.
std::string_view MadeLine(const MadeBox& made, std::size_t i) {
  return std::string_view(made.bytes).substr(made.from[i], made.length[i]);
}

// The box made for this title, frame width and prefixes behind a lead line
// of that many blanks, made now when it is not kept (in its place, over the
// box kept there), its lines made one by one in `line`.
MadeBox& FindMadeBox(LayoutBuffers& buffers, int frame_width, std::size_t blanks,
                     std::string_view title, std::string_view frame_prefix,
                     std::string_view emit_prefix, std::string& line) {
  MadeBox& made = buffers.made_boxes[MadeBoxPlace(frame_width, title, frame_prefix, emit_prefix)];
  if (made.frame_width == frame_width && made.blanks == blanks && made.title == title &&
      made.frame_prefix == frame_prefix && made.emit_prefix == emit_prefix) {
    return made;
  }
  made.frame_width = -1;  // not usable until it is made whole
  const int position = CommentBoxTitleStart(frame_width, title, frame_prefix);
  made.bytes.clear();
  made.copy_whole = true;
  for (std::size_t i = 0; i < std::size(kBoxShapes); ++i) {
    MakeBoxLine(line, frame_width, position, title, frame_prefix, emit_prefix, *kBoxShapes[i]);
    if (line.empty() || line.back() == ' ') made.copy_whole = false;
    made.bytes.append(blanks, ' ');
    made.from[i] = made.bytes.size();
    made.length[i] = line.size();
    made.bytes.append(line);
    made.bytes.append("\r\n");
  }
  made.title.assign(title);
  made.frame_prefix.assign(frame_prefix);
  made.emit_prefix.assign(emit_prefix);
  made.blanks = blanks;
  made.frame_width = frame_width;
  return made;
}

// A comment box: the three lines behind the emit prefix, each emitted as
// its own step from the run's box line buffer, the title centred in the
// middle one. A kept box that only the cleaned copy takes goes there in one
// step, as the three lines would.
void CommentBox(LayoutContext& context, StatementTrap& trap, int box_end, std::string_view title,
                std::string_view frame_prefix, std::string_view emit_prefix) {
  const int frame_width = FrameWidthBehindLead(context, box_end);
  const std::size_t blanks = context.structure.LeadLine.size();
  std::string& line = context.buffers.box_line;
  MadeBox* made = nullptr;
  trap.Step([&] {
    made =
        &FindMadeBox(context.buffers, frame_width, blanks, title, frame_prefix, emit_prefix, line);
  });
  // A cleaned copy of a UTF-8 source gets its boxes in UTF-8, so that the
  // copy stays valid in the source's encoding.
  const bool utf8 =
      context.modes.CleanFlag == 1 && context.emitter.state.source_encoding == TextEncoding::kUtf8;
  if (made != nullptr && made->copy_whole && !utf8 &&
      EmitMadeCopyLines(context.emitter, made->bytes, 3, MadeLine(*made, 2))) {
    return;
  }
  for (std::size_t i = 0; i < std::size(kBoxShapes); ++i) {
    trap.Step([&] {
      if (made != nullptr) {
        line.assign(MadeLine(*made, i));
      } else {
        MakeBoxLine(line, frame_width, CommentBoxTitleStart(frame_width, title, frame_prefix),
                    title, frame_prefix, emit_prefix, *kBoxShapes[i]);
      }
      if (utf8) {
        std::string cp437;
        cp437.swap(line);
        for (char c : cp437) line.append(Cp437ToUtf8(static_cast<uint8_t>(c)));
      }
      EmitLine(context.emitter, line);
    });
  }
}

}  // namespace

int CommentTitlePosition(int frame_width, int title_length) {
  return RoundToInt(frame_width / 2 - title_length / 2.0);
}

int ProcTitlePosition(int frame_width, int title_length) {
  return RoundToInt((frame_width - title_length) / 2.0);
}

bool BoxAllowed(const LayoutContext& context) {
  return context.modes.CommentFlag == 1 && !IsCommentLine(context.PreviousLine);
}

void BlockBox(LayoutContext& context, StatementTrap& trap, std::string_view title) {
  BlankLeadLine(context);
  CommentBox(context, trap, kBoxEnd, title, "", "");
}

void CaseBox(LayoutContext& context, StatementTrap& trap) {
  BlankLeadLine(context);
  CommentBox(context, trap, kIndentedBoxEnd, kCaseBoxTitle, "", kBoxIndent);
}

void LabelBox(LayoutContext& context, StatementTrap& trap) {
  // The five blanks belong to the lines themselves, and the title position
  // counts them.
  CommentBox(context, trap, kIndentedBoxEnd, kLabelBoxTitle, kBoxIndent, "");
}

BoxLines BuildProcBox(LayoutContext& context, StatementTrap& trap, std::string_view heading) {
  const int frame_width = FrameWidthBehindLead(context, kBoxEnd);
  BoxLines box;
  AppendFrameLine(box.top, "", frame_width, kTopShape);
  AppendFrameLine(box.middle, "", frame_width, kMiddleShape);
  AppendFrameLine(box.bottom, "", frame_width, kBottomShape);
  int position = 0;
  trap.Step([&] { position = ProcTitlePosition(frame_width, Length(heading)); });
  WriteTitle(box.middle, 0, position, heading);
  return box;
}

void EmitProcBox(LayoutContext& context, StatementTrap& trap, const BoxLines& box) {
  std::string& line = context.buffers.box_line;
  // The top and the bottom line are Strata's own drawing, in code page 437
  // whatever the source's encoding. The middle one carries the heading in
  // the source's: its sides cannot be taken for part of a UTF-8 character.
  struct MadeLineMark {
    bool& made;
    MadeLineMark(bool& flag, bool on) : made(flag) { made = on; }
    ~MadeLineMark() { made = false; }
  };
  for (const std::string* box_line : {&box.top, &box.middle, &box.bottom}) {
    const MadeLineMark mark(context.emitter.state.made_line, box_line != &box.middle);
    trap.Step([&] {
      line.assign(*box_line);
      EmitLine(context.emitter, line);
    });
  }
}

}  // namespace strata
