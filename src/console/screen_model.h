#pragma once
// The PC colour text screen: 25 rows of 80 cells, each a code page 437 byte
// and an attribute byte, the cursor with its pending-wrap column 81, the
// text window of rows 1 to 24 that scrolls, and row 25 that never does.
// This model is the truth; a display only shows it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/emphasis_runs.h"

namespace strata {

struct Cell {
  uint8_t ch = ' ';
  uint8_t attr = 0x07;
  bool operator==(const Cell&) const = default;
};

/// A window row that one line of a listing was written into from its
/// first column, kept as the line until its cells are looked at: the lead
/// line as it is, then the text, whose printer codes ESC E and ESC F switch
/// between two colours as ForEachScreenRun reads them, and blanks behind.
/// A blank row is a line of no bytes.
struct ScreenLine {
  static constexpr std::size_t kMaxBytes = 160;
  /// The colour of the blanks behind the line.
  uint8_t fill = 0x07;
  /// The colour the line begins in, and the two that ESC E and ESC F
  /// switch to.
  uint8_t start = 0x07;
  uint8_t emphasis = 0x07;
  uint8_t listing = 0x07;
  /// The bytes of the lead line, then those of the text.
  uint8_t lead = 0;
  uint8_t size = 0;
  char bytes[kMaxBytes];

  /// The row's 80 cells.
  void LayInto(Cell* cells) const;
};

/// Takes the rows of the text window that a screen keeps for later: each
/// row as it leaves the window at the top, and at the end the rows still
/// in it, in the order they were shown.
class RowKeeper {
 public:
  virtual ~RowKeeper() = default;
  /// One row of 80 cells. Never raises.
  virtual void KeepRow(const Cell* cells) = 0;
  /// One row kept as the line written into it; by default its cells. Never
  /// raises.
  virtual void KeepLine(const ScreenLine& line);
};

class ScreenModel {
 public:
  static constexpr int kRows = 25;
  static constexpr int kCols = 80;
  static constexpr int kWindowRows = 24;

  /// The attribute byte of a foreground 0-31 (16 and up blink) and a
  /// background 0-15.
  static uint8_t Attribute(int foreground, int background) {
    int attr = (foreground & 15) + (background & 7) * 16;
    if (foreground >= 16) attr += 0x80;
    return static_cast<uint8_t>(attr);
  }
  /// Current colour from a foreground 0-31 (16 and up blink) and a
  /// background 0-15; out of range raises "Illegal function call".
  void SetColor(int foreground, int background);
  uint8_t color() const { return color_; }

  /// Row 1-25, column 1-80, else "Illegal function call" and no move.
  void SetCursor(int row, int col);
  int row() const { return row_; }
  /// 1 to 81; 81 is the pending wrap after a glyph in column 80.
  int col() const { return col_; }
  /// Whether the cursor is shown: only while the user types a line.
  void ShowCursor(bool shown) {
    cursor_shown_ = shown;
    ++version_;
  }
  bool cursor_shown() const { return cursor_shown_; }

  /// Writes the bytes at the cursor: control bytes 7, 9, 10, 11, 12, 13 and
  /// 28-31 act, every other byte is drawn as its glyph.
  void PutText(std::string_view text);
  /// The cursor to column 1 of the next row; at the bottom of the window
  /// (and on row 25) the window scrolls. Counts two in version().
  void EndLine() {
    col_ = 1;
    version_ += 2;
    if (row_ < kWindowRows) {
      ++row_;
      return;
    }
    // The window scrolls. Lines often follow each other with nobody
    // looking (the batch commands): the scroll is only counted here and
    // made when the cells are next read or written.
    if (pending_scrolls_ == 0) pending_blank_ = Cell{' ', color_};
    ++pending_scrolls_;
    ++scrolls_;
    row_ = kWindowRows;  // also from row 25
  }
  /// EndLine that many times.
  void EndLines(uint64_t count);
  void PutLine(std::string_view text);
  /// Writes a line of a listing from column 1 of a blank window row: the
  /// lead as it stands, then the runs of the text as ForEachScreenRun makes
  /// them, ESC E switching to the colour `emphasis` and ESC F to `listing`,
  /// just as PutText of the lead and SetColor and PutText of each run
  /// would; the cursor stays behind the line. The row keeps the line until
  /// its cells are looked at. False, with nothing drawn, where the line
  /// cannot be written so: the cursor elsewhere, a row with cells of its
  /// own, a shown byte other than ESC below 32, a line wider than the row
  /// or longer than ScreenLine holds.
  bool PutListingLine(std::string_view lead, std::string_view text, uint8_t emphasis,
                      uint8_t listing);
  /// Rows 1-24 blank in the current colour, cursor to row 1, column 1.
  void ClearWindow();

  /// The system's plain console output, used only by the fatal report:
  /// glyphs at the cursor in the current colour, CR and LF as line ends, and
  /// at the bottom the whole screen scrolls, row 25 included.
  void PutPlain(std::string_view text);

  uint8_t ReadAttribute(int row, int col) const;
  void WriteAttribute(int row, int col, uint8_t value);

  /// From now on the rows of the window go to the keeper as they leave it
  /// at the top, from the cursor's row down: the rows above the cursor (all
  /// of them with the cursor on row 25) hold nothing of what follows and
  /// are not kept. One keeper at a time.
  void KeepRowsIn(RowKeeper& keeper);
  /// Hands the keeper the window's rows that are still to be kept, from the
  /// first of them to row 24, and keeps no more.
  void StopKeepingRows();

  using Row = std::array<Cell, kCols>;
  /// The cells of a row, 1-25.
  Row RowCells(int row) const;
  /// Replaces the cells of a row, 1-25, at once; the cursor and the current
  /// colour stay as they are, and the window does not scroll.
  void PutRow(int row, const Row& cells);

  const Cell& At(int row, int col) const {
    if (pending_scrolls_ != 0) return AtBeforeScrolls(row, col);
    const int slot = SlotOf(row);
    if (!laid_[slot]) Lay(slot);
    return cells_[slot * kCols + (col - 1)];
  }

  // Change tracking for displays.
  /// Counts every change of a cell, the cursor or a scroll.
  uint64_t version() const { return version_; }
  /// Window scrolls since the last call, capped at 24 (all rows replaced).
  int TakeScrolls();
  /// Beeps (byte 7) since the last call.
  int TakeBeeps();

 private:
  /// Where the cells of a row begin. The window's rows are kept as a ring
  /// that starts at top_, so that scrolling the window moves no cells; row
  /// 25 keeps its place after them.
  int SlotOf(int row) const {
    if (row > kWindowRows) return kWindowRows;
    int slot = top_ + row - 1;
    if (slot >= kWindowRows) slot -= kWindowRows;
    return slot;
  }
  int RowStart(int row) const { return SlotOf(row) * kCols; }
  Cell& CellAt(int row, int col) {
    if (pending_scrolls_ != 0) MakePendingScrolls();
    const int slot = SlotOf(row);
    if (!laid_[slot]) Lay(slot);
    return cells_[slot * kCols + (col - 1)];
  }
  /// Lays the line a slot keeps into its cells.
  void Lay(int slot) const {
    lines_[static_cast<std::size_t>(slot)].LayInto(&cells_[static_cast<std::size_t>(slot) * kCols]);
    laid_[static_cast<std::size_t>(slot)] = true;
  }
  void LayAll() const;
  /// A window slot becomes a blank row in the colour.
  void Blank(int slot, uint8_t attr) {
    ScreenLine& line = lines_[static_cast<std::size_t>(slot)];
    line.fill = attr;
    line.lead = 0;
    line.size = 0;
    laid_[static_cast<std::size_t>(slot)] = false;
  }
  /// Hands the keeper the row of a slot.
  void KeepSlot(int slot) {
    const auto at = static_cast<std::size_t>(slot);
    if (laid_[at]) {
      keeper_->KeepRow(&cells_[at * kCols]);
    } else {
      keeper_->KeepLine(lines_[at]);
    }
  }
  /// At while scrolls are counted but not made: the cell as they will
  /// leave it.
  const Cell& AtBeforeScrolls(int row, int col) const;
  /// Makes the scrolls counted by EndLine.
  void MakePendingScrolls() {
    if (pending_scrolls_ == 1 && unkept_rows_ == 0) {
      // One scroll, the listing's own: row 1 leaves, its slot comes back as
      // the blank row 24. The menu's screen job: 156 M instructions without
      // this, 150 M with it (bench ScreenJob).
      if (keeper_ != nullptr) KeepSlot(top_);
      pending_scrolls_ = 0;
      Blank(top_, color_);
      top_ = top_ + 1 == kWindowRows ? 0 : top_ + 1;
      return;
    }
    MakeScrolls();
  }
  /// MakePendingScrolls of any number of scrolls.
  void MakeScrolls();
  /// Puts the window's rows back in order, top_ at 0.
  void Unroll();
  void PutByte(uint8_t byte);
  void DrawGlyph(uint8_t byte);
  void ScrollWhole();

  // The cells of every row, those of a slot that keeps a line laid only
  // when they are looked at (the listing is written far faster than a
  // display shows it: most of its rows leave the window as lines).
  mutable std::array<Cell, kRows * kCols> cells_{};
  mutable std::array<bool, kRows> laid_ = Laid();
  std::array<ScreenLine, kWindowRows + 1> lines_{};
  static constexpr std::array<bool, kRows> Laid() {
    std::array<bool, kRows> laid{};
    for (bool& row : laid) row = true;
    return laid;
  }
  int top_ = 0;  // the slot of window row 1
  uint8_t color_ = 0x07;
  int row_ = 1;
  int col_ = 1;
  bool cursor_shown_ = false;
  uint64_t version_ = 0;
  // Window scrolls since a display last took them (it takes 24 at most).
  uint64_t scrolls_ = 0;
  int beeps_ = 0;
  // Window scrolls counted but not made yet, and the blank row they bring
  // in (the colour cannot change while they wait: SetColor makes them).
  // From 24 on every row is blank and only the count's place in the ring
  // of rows matters.
  uint64_t pending_scrolls_ = 0;
  Cell pending_blank_{};
  // Where the rows leaving the window go, and how many rows at its top are
  // not theirs.
  RowKeeper* keeper_ = nullptr;
  int unkept_rows_ = 0;
  /// Hands the keeper the rows that the scrolls about to be made take out.
  void KeepLeavingRows(uint64_t scrolls);
};

}  // namespace strata
