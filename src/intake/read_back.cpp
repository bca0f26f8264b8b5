#include "intake/read_back.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "console/color_pairs.h"
#include "console/console.h"
#include "console/key_decoder.h"
#include "intake/listing_history.h"
#include "traps/failure_note.h"

namespace strata {
namespace {

constexpr int kViewRows = 23;
constexpr int kWindowRows = ScreenModel::kWindowRows;
constexpr int kCols = ScreenModel::kCols;

// Row 25 while the view is away from the end.
constexpr std::string_view kKeysText =
    "SCROLL: <UP> <DOWN> <PGUP> <PGDN> <HOME> <END>  |  ANY OTHER KEY TO CONTINUE!";

uint8_t AttributeOf(ColorPair color) {
  return static_cast<uint8_t>((color.foreground & 15) + (color.background & 7) * 16 +
                              (color.foreground >= 16 ? 0x80 : 0));
}

/// The whole screen, to be put back as it was.
struct Picture {
  std::array<ScreenModel::Row, ScreenModel::kRows> rows;
};

Picture Take(const ScreenModel& screen) {
  Picture picture;
  for (int row = 1; row <= ScreenModel::kRows; ++row) picture.rows[row - 1] = screen.RowCells(row);
  return picture;
}

void PutBack(ScreenModel& screen, const Picture& picture) {
  for (int row = 1; row <= ScreenModel::kRows; ++row) screen.PutRow(row, picture.rows[row - 1]);
}

/// A row of blanks in the colour with the text centred on it.
ScreenModel::Row TextRow(std::string_view text, uint8_t attr) {
  ScreenModel::Row row;
  row.fill(Cell{' ', attr});
  const std::size_t col = (kCols - text.size()) / 2;
  for (std::size_t i = 0; i < text.size(); ++i) row[col + i].ch = static_cast<uint8_t>(text[i]);
  return row;
}

/// Shows the rows of history from `top` on rows 1 to 23, a blank row 24 and
/// the keys on row 25. False when they could not be read.
bool ShowView(ScreenModel& screen, ListingHistory& history, uint64_t top) {
  std::vector<ScreenModel::Row> rows;
  if (FailureOf([&] { rows = history.ReadRows(top, kViewRows); })) return false;
  const uint8_t listing = AttributeOf(kListingColor);
  ScreenModel::Row blank;
  blank.fill(Cell{' ', listing});
  for (int row = 1; row <= kWindowRows; ++row) {
    const std::size_t k = static_cast<std::size_t>(row - 1);
    screen.PutRow(row, row <= kViewRows && k < rows.size() ? rows[k] : blank);
  }
  screen.PutRow(25, TextRow(kKeysText, AttributeOf(kNoticeColor)));
  return true;
}

/// Where a scroll key moves the view from `top` (the end is end_top);
/// nothing for any other key.
std::optional<uint64_t> Moved(const Key& key, uint64_t top, uint64_t end_top) {
  if (key.size() != 2 || key[0] != '\0') return std::nullopt;
  constexpr uint64_t kPage = kViewRows;
  switch (static_cast<uint8_t>(key[1])) {
    case kScanUp:
      return top == 0 ? 0 : top - 1;
    case kScanDown:
      return top + 1;
    case kScanPageUp:
      return top < kPage ? 0 : top - kPage;
    case kScanPageDown:
      return top + kPage;
    case kScanHome:
      return 0;
    case kScanEnd:
      return end_top;
    default:
      return std::nullopt;
  }
}

}  // namespace

void ReadBack(Console& console, ListingHistory& history) {
  ScreenModel& screen = console.screen();
  const uint64_t rows = history.rows();
  // The closing screen shows the last 24 rows; with more there is more to
  // see above them. `top` is the row of history on screen row 1; at the end
  // it is the closing screen's, and any view nearer the end than one row
  // above it is the closing screen.
  const uint64_t end_top = rows > static_cast<uint64_t>(kWindowRows) ? rows - kWindowRows : 0;
  std::optional<Picture> closing;
  uint64_t top = end_top;
  for (;;) {
    const Key key = console.PollKey();
    if (key.empty()) continue;
    std::optional<uint64_t> wanted = Moved(key, top, end_top);
    if (!wanted) break;
    if (*wanted >= end_top) wanted = end_top;
    if (*wanted == top) continue;
    if (!closing) closing = Take(screen);
    if (*wanted == end_top || !ShowView(screen, history, *wanted)) {
      // What cannot be read back cannot be shown: the closing screen stays.
      PutBack(screen, *closing);
      wanted = end_top;
    }
    top = *wanted;
  }
  if (closing) PutBack(screen, *closing);
}

}  // namespace strata
