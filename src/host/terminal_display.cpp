#include "host/terminal_display.h"

#include <algorithm>
#include <utility>

#include "console/cp437.h"
#include "host/terminal_output.h"

namespace strata {
namespace {

constexpr int kRows = ScreenModel::kRows;
constexpr int kCols = ScreenModel::kCols;
constexpr int kWindowRows = ScreenModel::kWindowRows;

int Index(int row, int col) { return (row - 1) * kCols + (col - 1); }

void AppendNumber(int n, std::string& out) { out += std::to_string(n); }

/// True when the terminal draws the glyph exactly one cell wide wherever it
/// runs: ASCII, and the box and block characters made for character cells.
/// Other symbols (the smiley, the card suits, Greek letters) are drawn two
/// cells wide by some terminals and fonts, so the cursor is placed afresh
/// after them.
bool SurelyNarrow(char32_t cp) { return cp < 0x80 || (cp >= 0x2500 && cp <= 0x259F); }

}  // namespace

int AnsiColorOf(int pc_color) {
  // Bit 0 is blue on the PC and red in ANSI; bit 2 the other way round.
  return ((pc_color & 1) << 2) | (pc_color & 2) | ((pc_color & 4) >> 2);
}

std::string SgrForAttribute(uint8_t attribute) {
  const int foreground = attribute & 0x0F;
  const int background = (attribute >> 4) & 0x07;
  std::string sgr = "\x1b[0;";
  AppendNumber((foreground >= 8 ? 90 : 30) + AnsiColorOf(foreground & 7), sgr);
  sgr += ';';
  AppendNumber(40 + AnsiColorOf(background), sgr);
  if (attribute & 0x80) sgr += ";5";
  sgr += 'm';
  return sgr;
}

TerminalDisplay::TerminalDisplay(OutputSink& sink, std::function<int64_t()> now_ms,
                                 std::function<std::optional<bool>()> window_changed)
    : sink_(sink), now_ms_(std::move(now_ms)), window_changed_(std::move(window_changed)) {}

bool TerminalDisplay::CheckWindow() {
  const std::optional<bool> fits = window_changed_ ? window_changed_() : std::nullopt;
  if (!fits) return !too_small_;
  Invalidate();
  too_small_ = !*fits;
  if (too_small_) {
    // One line at the top of a cleared window, in the terminal's colours.
    std::string out = "\x1b[0m\x1b[2J\x1b[1;1H";
    out += kTooSmallText;
    out += "\x1b[?25l";
    sink_.Write(out);
  }
  return !too_small_;
}

void TerminalDisplay::Invalidate() {
  known_.fill(false);
  cleared_ = false;
  cursor_row_ = 0;
  cursor_col_ = 0;
  attribute_ = -1;
  cursor_shown_.reset();
}

void TerminalDisplay::Present(ScreenModel& screen, bool urgent) {
  if (too_small_) return;
  const bool repaint = !cleared_;
  if (presented_ && !repaint && screen.version() == sent_version_) return;
  const int64_t now = now_ms_();
  if (!urgent && presented_ && !repaint && now - sent_ms_ < kFrameIntervalMs) return;
  Update(screen);
  presented_ = true;
  sent_version_ = screen.version();
  sent_ms_ = now;
}

void TerminalDisplay::Update(ScreenModel& screen) {
  std::string out;
  out.reserve(1024);
  const int scrolls = screen.TakeScrolls();
  const int beeps = screen.TakeBeeps();
  if (!cleared_) {
    // Whatever the terminal showed before (or after a resize) goes; every
    // cell of the model is drawn afresh.
    out += "\x1b[0m\x1b[2J";
    attribute_ = -1;
    cleared_ = true;
  } else if (scrolls > 0 && scrolls < kWindowRows) {
    ScrollRegion(scrolls, out);
  }
  for (int row = 1; row <= kRows; ++row) {
    for (int col = 1; col <= kCols; ++col) {
      const int i = Index(row, col);
      const Cell& cell = screen.At(row, col);
      if (known_[i] && sent_[i] == cell) continue;
      WriteCell(row, col, cell, out);
    }
  }
  if (beeps > 0) out += '\a';
  // The cursor stands where the model's does; the pending wrap after column
  // 80 shows in column 80.
  MoveTo(screen.row(), std::min(screen.col(), kCols), out);
  const bool shown = screen.cursor_shown();
  if (cursor_shown_ != shown) {
    out += shown ? "\x1b[?25h" : "\x1b[?25l";
    cursor_shown_ = shown;
  }
  sink_.Write(out);
}

void TerminalDisplay::ScrollRegion(int lines, std::string& out) {
  // Rows 1 to 24 scroll on the terminal as they did in the model: a line
  // feed at the bottom of the scrolling region moves the region up and
  // leaves row 25 alone. Resetting the region homes the cursor.
  out += "\x1b[1;24r\x1b[24;1H";
  out.append(static_cast<std::size_t>(lines), '\n');
  out += "\x1b[r";
  cursor_row_ = 1;
  cursor_col_ = 1;
  std::move(sent_.begin() + lines * kCols, sent_.begin() + kWindowRows * kCols, sent_.begin());
  std::move(known_.begin() + lines * kCols, known_.begin() + kWindowRows * kCols, known_.begin());
  // The rows brought in are blank in a colour the terminal chooses: drawn
  // again from the model.
  std::fill(known_.begin() + (kWindowRows - lines) * kCols, known_.begin() + kWindowRows * kCols,
            false);
}

void TerminalDisplay::MoveTo(int row, int col, std::string& out) {
  if (row == cursor_row_ && col == cursor_col_) return;
  out += "\x1b[";
  AppendNumber(row, out);
  out += ';';
  AppendNumber(col, out);
  out += 'H';
  cursor_row_ = row;
  cursor_col_ = col;
}

void TerminalDisplay::WriteCell(int row, int col, const Cell& cell, std::string& out) {
  // A short stretch of unchanged cells in the colour already selected is
  // cheaper to write again than to jump over.
  constexpr int kLongestRewrite = 4;
  if (row == cursor_row_ && col > cursor_col_ && col - cursor_col_ <= kLongestRewrite) {
    bool cheap = true;
    for (int c = cursor_col_; c < col && cheap; ++c) {
      const int i = Index(row, c);
      cheap = known_[i] && sent_[i].attr == attribute_ && SurelyNarrow(Cp437ToUnicode(sent_[i].ch));
    }
    if (cheap) {
      for (int c = cursor_col_; c < col; ++c) out += Cp437ToUtf8(sent_[Index(row, c)].ch);
      cursor_col_ = col;
    }
  }
  MoveTo(row, col, out);
  if (cell.attr != attribute_) {
    out += SgrForAttribute(cell.attr);
    attribute_ = cell.attr;
  }
  out += Cp437ToUtf8(cell.ch);
  const int i = Index(row, col);
  sent_[i] = cell;
  known_[i] = true;
  if (col < kCols && SurelyNarrow(Cp437ToUnicode(cell.ch))) {
    ++cursor_col_;
  } else {
    // In column 80 the cursor stays put (automatic wrap is off) or waits to
    // wrap, depending on the terminal; after a symbol it may have moved two
    // cells. Either way the next write positions it first.
    cursor_row_ = 0;
    cursor_col_ = 0;
  }
}

}  // namespace strata
