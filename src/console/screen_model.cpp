#include "console/screen_model.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <type_traits>

#include "console/byte_scan.h"
#include "console/condition.h"
#include "console/emphasis_runs.h"

namespace strata {

void ScreenModel::SetColor(int foreground, int background) {
  if (foreground < 0 || foreground > 31 || background < 0 || background > 15) {
    Raise(Condition::kIllegalFunctionCall);
  }
  const uint8_t attr = Attribute(foreground, background);
  // The waiting scrolls bring in blank rows of the colour they were made in.
  if (pending_scrolls_ != 0 && attr != color_) MakePendingScrolls();
  color_ = attr;
}

void ScreenModel::SetCursor(int row, int col) {
  if (row < 1 || row > kRows || col < 1 || col > kCols) Raise(Condition::kIllegalFunctionCall);
  row_ = row;
  col_ = col;
  ++version_;
}

namespace {

/// The bytes that act on the screen instead of being drawn.
constexpr bool kActs[32] = {
    false, false, false, false, false, false, false, true,  false, true,  true,
    true,  true,  true,  false, false, false, false, false, false, false, false,
    false, false, false, false, false, false, true,  true,  true,  true};

bool Acts(uint8_t byte) { return byte < 32 && kActs[byte]; }

}  // namespace

namespace {

/// Draws glyphs from `bytes` into `cells` in the colour, at most `limit`
/// of them: the first byte is drawn, the others up to the first byte that
/// acts. Returns how many were drawn.
std::size_t DrawGlyphs(const char* bytes, std::size_t limit, uint8_t color, Cell* cells) {
  static_assert(sizeof(Cell) == 2 && std::is_trivially_copyable_v<Cell>);
  std::size_t n = 0;
  for (;;) {
    if constexpr (std::endian::native == std::endian::little) {
      // Four bytes at a time while none of them is below 32: spread into
      // the character bytes of four cells, the colour between them. 3 %
      // fewer instructions for the menu's screen job (bench ScreenJob, 221 M
      // to 215 M) than a cell at a time behind a scan for the bytes that act.
      const uint64_t colors = 0x0100010001000100ULL * color;
      while (n + 4 <= limit) {
        uint32_t four;
        std::memcpy(&four, bytes + n, sizeof four);
        if (((four - 0x20202020U) & ~four & 0x80808080U) != 0) break;
        uint64_t spread = four;
        spread = (spread | (spread << 16)) & 0x0000FFFF0000FFFFULL;
        spread = (spread | (spread << 8)) & 0x00FF00FF00FF00FFULL;
        spread |= colors;
        std::memcpy(static_cast<void*>(cells + n), &spread, sizeof spread);
        n += 4;
      }
    }
    if (n >= limit) return n;
    const auto byte = static_cast<uint8_t>(bytes[n]);
    if (n > 0 && Acts(byte)) return n;
    cells[n] = Cell{byte, color};
    ++n;
  }
}

}  // namespace

void ScreenModel::PutText(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const uint8_t byte = static_cast<uint8_t>(text[i]);
    if (Acts(byte)) {
      PutByte(byte);
      ++i;
      continue;
    }
    // A stretch of glyphs is drawn straight into the row, up to its end.
    if (col_ > kCols) EndLine();
    const std::size_t limit = std::min<std::size_t>(kCols + 1 - col_, text.size() - i);
    const std::size_t n = DrawGlyphs(text.data() + i, limit, color_, &CellAt(row_, col_));
    col_ += static_cast<int>(n);
    i += n;
    ++version_;
  }
}

void ScreenModel::PutLine(std::string_view text) {
  PutText(text);
  EndLine();
}

void RowKeeper::KeepLine(const ScreenLine& line) {
  std::array<Cell, ScreenModel::kCols> cells;
  line.LayInto(cells.data());
  KeepRow(cells.data());
}

void ScreenLine::LayInto(Cell* cells) const {
  constexpr int kCols = ScreenModel::kCols;
  for (int col = 0; col < kCols; ++col) cells[col] = Cell{' ', fill};
  uint8_t color = start;
  int col = 0;
  for (std::size_t i = 0; i < lead && col < kCols; ++i) {
    cells[col++] = Cell{static_cast<uint8_t>(bytes[i]), color};
  }
  const std::string_view text(bytes + lead, static_cast<std::size_t>(size - lead));
  ForEachScreenRun(text, [&](const ScreenRun& run) {
    if (run.colour == RunColour::kEmphasis) color = emphasis;
    if (run.colour == RunColour::kListing) color = listing;
    for (std::size_t i = 0; i < run.length && col < kCols; ++i) {
      cells[col++] = Cell{static_cast<uint8_t>(text[run.from + i]), color};
    }
  });
}

bool ScreenModel::PutListingLine(std::string_view lead, std::string_view text, uint8_t emphasis,
                                 uint8_t listing) {
  const std::size_t size = lead.size() + text.size();
  if (col_ != 1 || row_ > kWindowRows || size > ScreenLine::kMaxBytes) return false;
  if (pending_scrolls_ != 0) MakePendingScrolls();
  const auto slot = static_cast<std::size_t>(SlotOf(row_));
  ScreenLine& line = lines_[slot];
  if (laid_[slot] || line.size != 0) return false;
  // The line goes into the row's bytes first (a blank row's are not read)
  // and is looked at there, sixteen bytes a step, none beyond the line.
  std::memcpy(line.bytes, lead.data(), lead.size());
  std::memcpy(line.bytes + lead.size(), text.data(), text.size());
  // The bytes below 32: none in the lead; in the text the ESC pairs (see
  // ForEachScreenRun), whose two bytes are not shown and whose second byte
  // may switch the colour, and the ESCs shown as glyphs. Any other byte
  // below 32 is drawn by PutText.
  std::size_t shown = size;
  uint8_t color = color_;
  std::size_t next_pair = 0;                    // where an ESC may begin a pair
  std::size_t second = std::string_view::npos;  // the second byte of the last pair
  static_assert(ScreenLine::kMaxBytes % 16 == 0);
  for (std::size_t block = 0; block < size; block += 16) {
    unsigned controls = ScanBlock<ByteSet::Below(32)>(line.bytes + block);
    if (size - block < 16) controls &= (1U << (size - block)) - 1;
    while (controls != 0) {
      const std::size_t at = block + static_cast<std::size_t>(std::countr_zero(controls));
      controls &= controls - 1;
      if (at < lead.size() || line.bytes[at] != '\x1b') {
        if (at == second) continue;
        return false;
      }
      if (at == second || at < next_pair) continue;  // a pair's, or shown behind it
      next_pair = at + 3;
      if (at + 1 == size) {
        --shown;
        break;
      }
      second = at + 1;
      if (line.bytes[second] == 'E') color = emphasis;
      if (line.bytes[second] == 'F') color = listing;
      shown -= 2;
    }
  }
  if (shown > static_cast<std::size_t>(kCols)) return false;
  line.start = color_;
  line.emphasis = emphasis;
  line.listing = listing;
  line.lead = static_cast<uint8_t>(lead.size());
  line.size = static_cast<uint8_t>(size);
  color_ = color;
  col_ = 1 + static_cast<int>(shown);
  if (shown > 0) ++version_;
  return true;
}

void ScreenModel::PutByte(uint8_t byte) {
  switch (byte) {
    case 7:
      ++beeps_;
      ++version_;
      return;
    case 9:
      do {
        DrawGlyph(' ');
      } while ((col_ - 1) % 8 != 0);
      return;
    case 10:
    case 13:
      EndLine();
      return;
    case 11:
      row_ = 1;
      col_ = 1;
      ++version_;
      return;
    case 12:
      ClearWindow();
      return;
    case 28:
      if (col_ < kCols) ++col_;
      ++version_;
      return;
    case 29:
      if (col_ > 1) --col_;
      ++version_;
      return;
    case 30:
      if (row_ > 1 && row_ <= kWindowRows) --row_;
      ++version_;
      return;
    case 31:
      if (row_ < kWindowRows) ++row_;
      ++version_;
      return;
    default:
      DrawGlyph(byte);
  }
}

void ScreenModel::DrawGlyph(uint8_t byte) {
  if (col_ > kCols) EndLine();
  CellAt(row_, col_) = Cell{byte, color_};
  ++col_;
  ++version_;
}

void ScreenModel::EndLines(uint64_t count) {
  if (count == 0) return;
  col_ = 1;
  version_ += 2 * count;
  // Down to the bottom of the window, then a scroll for each further one.
  if (row_ < kWindowRows) {
    const uint64_t down = std::min<uint64_t>(count, static_cast<uint64_t>(kWindowRows - row_));
    row_ += static_cast<int>(down);
    count -= down;
    if (count == 0) return;
  }
  if (pending_scrolls_ == 0) pending_blank_ = Cell{' ', color_};
  pending_scrolls_ += count;
  scrolls_ += count;
  row_ = kWindowRows;
}

void ScreenModel::MakeScrolls() {
  // The top rows leave the ring and their slots come back as the blank rows
  // at the bottom; 24 scrolls or more replace every row.
  const uint64_t scrolls = pending_scrolls_;
  if (keeper_ != nullptr) KeepLeavingRows(scrolls);
  pending_scrolls_ = 0;
  const int blank_rows = static_cast<int>(std::min<uint64_t>(scrolls, kWindowRows));
  top_ = static_cast<int>((static_cast<uint64_t>(top_) + scrolls) % kWindowRows);
  for (int row = kWindowRows - blank_rows + 1; row <= kWindowRows; ++row) {
    Blank(SlotOf(row), color_);
  }
}

void ScreenModel::LayAll() const {
  for (int slot = 0; slot < kRows; ++slot) {
    if (!laid_[static_cast<std::size_t>(slot)]) Lay(slot);
  }
}

void ScreenModel::KeepRowsIn(RowKeeper& keeper) {
  if (pending_scrolls_ != 0) MakePendingScrolls();
  keeper_ = &keeper;
  unkept_rows_ = row_ > kWindowRows ? kWindowRows : row_ - 1;
}

void ScreenModel::StopKeepingRows() {
  if (keeper_ == nullptr) return;
  if (pending_scrolls_ != 0) MakePendingScrolls();
  for (int row = unkept_rows_ + 1; row <= kWindowRows; ++row) KeepSlot(SlotOf(row));
  keeper_ = nullptr;
}

void ScreenModel::KeepLeavingRows(uint64_t scrolls) {
  // The window's rows leave from the top, one a scroll; past 24 scrolls
  // the rows leaving are the blank ones that the first scrolls brought in.
  const int rows_out = static_cast<int>(std::min<uint64_t>(scrolls, kWindowRows));
  const int skipped = std::min(unkept_rows_, rows_out);
  unkept_rows_ -= skipped;
  for (int row = skipped + 1; row <= rows_out; ++row) KeepSlot(SlotOf(row));
  if (scrolls > kWindowRows) {
    std::array<Cell, kCols> blank;
    blank.fill(pending_blank_);
    for (uint64_t k = kWindowRows; k < scrolls; ++k) keeper_->KeepRow(blank.data());
  }
}

const Cell& ScreenModel::AtBeforeScrolls(int row, int col) const {
  if (row > kWindowRows) return cells_[RowStart(row) + (col - 1)];
  // Row `row` will show what stands `pending_scrolls_` rows further down
  // now, or a blank when that is past the window.
  if (pending_scrolls_ >= static_cast<uint64_t>(kWindowRows - row + 1)) return pending_blank_;
  const int slot = SlotOf(row + static_cast<int>(pending_scrolls_));
  if (!laid_[static_cast<std::size_t>(slot)]) Lay(slot);
  return cells_[static_cast<std::size_t>(slot) * kCols + (col - 1)];
}

void ScreenModel::ClearWindow() {
  if (pending_scrolls_ != 0) MakePendingScrolls();
  if (keeper_ != nullptr) {
    // The rows written so far go to the keeper before they are wiped; the
    // cleared window is written afresh from row 1.
    for (int row = unkept_rows_ + 1; row <= std::min(row_, kWindowRows); ++row) {
      KeepSlot(SlotOf(row));
    }
    unkept_rows_ = 0;
  }
  for (int slot = 0; slot < kWindowRows; ++slot) Blank(slot, color_);
  row_ = 1;
  col_ = 1;
  // Every window row is replaced; a display redraws them rather than scrolling.
  scrolls_ = 0;
  ++version_;
}

void ScreenModel::PutPlain(std::string_view text) {
  for (char c : text) {
    uint8_t byte = static_cast<uint8_t>(c);
    if (byte == 10 || byte == 13 || col_ > kCols) {
      col_ = 1;
      if (row_ < kRows) {
        ++row_;
      } else {
        ScrollWhole();
      }
      ++version_;
      if (byte == 10 || byte == 13) continue;
    }
    CellAt(row_, col_) = Cell{byte, color_};
    ++col_;
    ++version_;
  }
}

void ScreenModel::Unroll() {
  if (pending_scrolls_ != 0) MakePendingScrolls();
  LayAll();
  std::rotate(cells_.begin(), cells_.begin() + top_ * kCols, cells_.begin() + kWindowRows * kCols);
  top_ = 0;
}

void ScreenModel::ScrollWhole() {
  Unroll();
  std::copy(cells_.begin() + kCols, cells_.end(), cells_.begin());
  std::fill(cells_.end() - kCols, cells_.end(), Cell{' ', color_});
  // Row 25 moved too: the display redraws rather than scrolling its region.
  scrolls_ = 0;
  ++version_;
}

uint8_t ScreenModel::ReadAttribute(int row, int col) const {
  if (row < 1 || row > kRows || col < 1 || col > kCols) Raise(Condition::kIllegalFunctionCall);
  return At(row, col).attr;
}

void ScreenModel::WriteAttribute(int row, int col, uint8_t value) {
  if (row < 1 || row > kRows || col < 1 || col > kCols) Raise(Condition::kIllegalFunctionCall);
  CellAt(row, col).attr = value;
  ++version_;
}

ScreenModel::Row ScreenModel::RowCells(int row) const {
  if (row < 1 || row > kRows) Raise(Condition::kIllegalFunctionCall);
  Row cells;
  for (int col = 1; col <= kCols; ++col) cells[col - 1] = At(row, col);
  return cells;
}

void ScreenModel::PutRow(int row, const Row& cells) {
  if (row < 1 || row > kRows) Raise(Condition::kIllegalFunctionCall);
  if (pending_scrolls_ != 0) MakePendingScrolls();
  const auto slot = static_cast<std::size_t>(SlotOf(row));
  std::copy(cells.begin(), cells.end(), &cells_[slot * kCols]);
  laid_[slot] = true;
  ++version_;
}

int ScreenModel::TakeScrolls() {
  const int n = static_cast<int>(std::min<uint64_t>(scrolls_, kWindowRows));
  scrolls_ = 0;
  return n;
}

int ScreenModel::TakeBeeps() {
  int n = beeps_;
  beeps_ = 0;
  return n;
}

}  // namespace strata
