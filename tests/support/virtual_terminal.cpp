/*
 * Program output goes through Feed into libvterm, which keeps the grid of cells; the reading
 * methods fetch cells from it anew, so they show the state after the last Feed. Text comes from
 * CodePoint and colours from PcColorOf, both by way of CellAt, which turns addresses counted from
 * 1 into libvterm's, counted from 0. Cursor visibility and bells are not part of the grid, so
 * callbacks note them in the object as libvterm reports them. Replies to queries stay in libvterm
 * until TakeReplies fetches them.
 */
#include "support/virtual_terminal.h"

#include <vterm.h>

#include "console/cp437.h"
#include "host/terminal_display.h"

namespace strata::testing {
namespace {

VTermScreenCell CellAt(VTermScreen* screen, int row, int col) {
  // Zeroed first: for a position outside the screen libvterm fills in nothing, and the cell then
  // reads as a blank without PC colours.
  VTermScreenCell cell{};
  VTermPos pos{row - 1, col - 1};
  vterm_screen_get_cell(screen, pos, &cell);
  return cell;
}

/// The PC colour number of a terminal colour, -1 for a default or a
/// colour outside the 16.
int PcColorOf(const VTermColor& color, bool foreground) {
  if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&color) : VTERM_COLOR_IS_DEFAULT_BG(&color)) return -1;
  if (!VTERM_COLOR_IS_INDEXED(&color) || color.indexed.idx > 15) return -1;
  // Bright red is 9 in ANSI: 9 & 7 = 1 maps to 4, and the intensity bit 8 is put back, which gives
  // 12 on the PC.
  const int index = color.indexed.idx;
  // ANSI and the PC number the colours with red and blue swapped; the map
  // is its own inverse.
  return AnsiColorOf(index & 7) | (index & 8);
}

}  // namespace

VirtualTerminal::VirtualTerminal(int rows, int cols)
    : rows_(rows), cols_(cols), vt_(vterm_new(rows, cols)) {
  vterm_set_utf8(vt_, 1);
  screen_ = vterm_obtain_screen(vt_);
  // libvterm keeps the pointer, not a copy, so the table must outlive every terminal; the object
  // itself travels as the user pointer.
  static const VTermScreenCallbacks callbacks = [] {
    VTermScreenCallbacks c{};
    c.settermprop = [](VTermProp prop, VTermValue* value, void* user) {
      return OnTermProp(prop, value, user);
    };
    c.bell = [](void* user) { return OnBell(user); };
    return c;
  }();
  vterm_screen_set_callbacks(screen_, &callbacks, this);
  // libvterm wants a reset before first use. The callbacks are set by then, so properties the
  // reset sets reach OnTermProp too.
  vterm_screen_reset(screen_, 1);
}

VirtualTerminal::~VirtualTerminal() { vterm_free(vt_); }

int VirtualTerminal::OnTermProp(int prop, void* value, void* user) {
  auto* self = static_cast<VirtualTerminal*>(user);
  if (prop == VTERM_PROP_CURSORVISIBLE) {
    self->cursor_visible_ = static_cast<VTermValue*>(value)->boolean != 0;
  }
  // libvterm stores a property's new value only when the callback accepts it, so those not noted
  // here are accepted as well.
  return 1;
}

int VirtualTerminal::OnBell(void* user) {
  ++static_cast<VirtualTerminal*>(user)->bells_;
  return 1;
}

void VirtualTerminal::Feed(std::string_view bytes) {
  if (bytes.empty()) return;
  vterm_input_write(vt_, bytes.data(), bytes.size());
  vterm_screen_flush_damage(screen_);
}

std::string VirtualTerminal::TakeReplies() {
  std::string replies;
  // Reading takes the bytes out of libvterm, so each reply is handed over once; one longer than
  // the buffer takes several rounds.
  char buffer[256];
  while (size_t got = vterm_output_read(vt_, buffer, sizeof buffer)) replies.append(buffer, got);
  return replies;
}

char32_t VirtualTerminal::CodePoint(int row, int col) const {
  const VTermScreenCell cell = CellAt(screen_, row, col);
  return cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0]);
}

uint8_t VirtualTerminal::Byte(int row, int col) const {
  return Cp437FromUnicode(CodePoint(row, col)).value_or('?');
}

int VirtualTerminal::Foreground(int row, int col) const {
  return PcColorOf(CellAt(screen_, row, col).fg, true);
}

int VirtualTerminal::Background(int row, int col) const {
  return PcColorOf(CellAt(screen_, row, col).bg, false);
}

bool VirtualTerminal::Blink(int row, int col) const {
  return CellAt(screen_, row, col).attrs.blink != 0;
}

int VirtualTerminal::Attribute(int row, int col) const {
  const int foreground = Foreground(row, col);
  const int background = Background(row, col);
  // A background above 7 has no place in the byte, whose top bit is blink. Foreground 14 on
  // background 1 gives 14 + 16 = 0x1E, blinking 0x9E.
  if (foreground < 0 || background < 0 || background > 7) return -1;
  return foreground + 16 * background + (Blink(row, col) ? 0x80 : 0);
}

std::string VirtualTerminal::RowText(int row, int first, int last) const {
  if (last < 0) last = cols_;
  std::string text;
  for (int col = first; col <= last; ++col) AppendUtf8(CodePoint(row, col), text);
  return text;
}

std::string VirtualTerminal::RowBytes(int row, int first, int last) const {
  if (last < 0) last = cols_;
  std::string bytes;
  for (int col = first; col <= last; ++col) bytes.push_back(static_cast<char>(Byte(row, col)));
  return bytes;
}

std::string VirtualTerminal::ScreenText() const {
  std::string text;
  for (int row = 1; row <= rows_; ++row) text += RowText(row) + "\n";
  return text;
}

int VirtualTerminal::FindRow(std::string_view text) const {
  for (int row = 1; row <= rows_; ++row) {
    // Rows are searched one at a time from the top, so a text that wraps onto the next row is not
    // found.
    if (RowText(row).find(text) != std::string::npos) return row;
  }
  return 0;
}

int VirtualTerminal::cursor_row() const {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.row + 1;
}

int VirtualTerminal::cursor_col() const {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.col + 1;
}

}  // namespace strata::testing
