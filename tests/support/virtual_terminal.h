#pragma once
// A terminal screen in memory for end-to-end tests: libvterm fed with the
// bytes a program wrote, read back cell by cell as the PC would hold it
// (a code page 437 byte and PC colour numbers).

#include <cstdint>
#include <string>
#include <string_view>

struct VTerm;
struct VTermScreen;

namespace strata::testing {

class VirtualTerminal {
 public:
  VirtualTerminal(int rows, int cols);
  ~VirtualTerminal();
  VirtualTerminal(const VirtualTerminal&) = delete;
  VirtualTerminal& operator=(const VirtualTerminal&) = delete;

  /// Feeds bytes written by the program.
  void Feed(std::string_view bytes);
  /// Bytes the terminal answers with (replies to queries), to be sent to
  /// the program.
  std::string TakeReplies();

  int rows() const { return rows_; }
  int cols() const { return cols_; }

  // Cells are addressed from 1, as on the PC.
  /// The Unicode character shown (a blank for an empty cell).
  char32_t CodePoint(int row, int col) const;
  /// The code page 437 byte of the character shown, '?' when it has none.
  uint8_t Byte(int row, int col) const;
  /// The PC colour numbers of the cell: foreground 0-15, background 0-7,
  /// or -1 when the cell has the terminal's default colour.
  int Foreground(int row, int col) const;
  int Background(int row, int col) const;
  bool Blink(int row, int col) const;
  /// The PC attribute byte of the cell (foreground + 16 * background + 128
  /// for blink), or -1 when a colour is the terminal's default.
  int Attribute(int row, int col) const;

  /// Columns first to last of a row as UTF-8.
  std::string RowText(int row, int first = 1, int last = -1) const;
  /// Columns first to last of a row as code page 437 bytes.
  std::string RowBytes(int row, int first = 1, int last = -1) const;
  /// Every row's text, each followed by '\n'.
  std::string ScreenText() const;
  /// The row (1-based) on which text (UTF-8) appears, 0 when nowhere.
  int FindRow(std::string_view text) const;

  int cursor_row() const;
  int cursor_col() const;
  bool cursor_visible() const { return cursor_visible_; }
  /// Bells rung so far.
  int bells() const { return bells_; }

 private:
  static int OnTermProp(int prop, void* value, void* user);
  static int OnBell(void* user);

  int rows_;
  int cols_;
  VTerm* vt_;
  VTermScreen* screen_;
  bool cursor_visible_ = true;
  int bells_ = 0;
};

}  // namespace strata::testing
