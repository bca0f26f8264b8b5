#pragma once
// Shows the screen model in the top-left 80 x 25 cells of an ANSI
// terminal. It keeps the frame it last sent and writes only the cells that
// changed since, each update built in one buffer and sent in one write. A
// scroll of the model's text window reaches the terminal as a scroll of
// its rows 1 to 24. Colours are the 16 PC colours as SGR sequences, glyphs
// the UTF-8 forms of the code page 437 bytes.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "console/ports.h"
#include "console/screen_model.h"

namespace strata {

class OutputSink;

/// The SGR sequence that selects a PC attribute byte: foreground 30-37 or
/// 90-97 for the bright ones, background 40-47, blink 5. The PC numbers
/// its colours with red and blue swapped against ANSI (PC 1 is blue).
std::string SgrForAttribute(uint8_t attribute);

/// The ANSI colour index (0-7) of a PC colour number (0-7).
int AnsiColorOf(int pc_color);

class TerminalDisplay : public Display {
 public:
  /// Continuous output reaches the terminal at most this often.
  static constexpr int64_t kFrameIntervalMs = 30;

  /// The one line a window too small for the screen shows.
  static constexpr const char* kTooSmallText = "Enlarge the window to 80 x 25 to go on";

  /// now_ms is a monotonic clock for the frame rate; window_changed, when
  /// given, is asked by CheckWindow and answers nothing when the window is
  /// as it was, else whether the screen fits in it now (what it shows is
  /// then painted again from the model, or replaced by kTooSmallText).
  TerminalDisplay(OutputSink& sink, std::function<int64_t()> now_ms,
                  std::function<std::optional<bool>()> window_changed = nullptr);

  void Present(ScreenModel& screen, bool urgent) override;
  bool CheckWindow() override;

  /// Forgets what the terminal shows: the next update clears it and
  /// repaints every cell.
  void Invalidate();

 private:
  static constexpr int kCells = ScreenModel::kRows * ScreenModel::kCols;

  void Update(ScreenModel& screen);
  void ScrollRegion(int lines, std::string& out);
  void MoveTo(int row, int col, std::string& out);
  void WriteCell(int row, int col, const Cell& cell, std::string& out);

  OutputSink& sink_;
  std::function<int64_t()> now_ms_;
  std::function<std::optional<bool>()> window_changed_;
  bool too_small_ = false;

  // What the terminal shows; a cell not known_ is redrawn on the next update.
  std::array<Cell, kCells> sent_{};
  std::array<bool, kCells> known_{};
  bool cleared_ = false;  // the terminal was cleared since it was invalidated
  bool presented_ = false;
  uint64_t sent_version_ = 0;
  int64_t sent_ms_ = 0;

  // The terminal's cursor and colour as the bytes sent so far left them;
  // 0 or -1 when unknown.
  int cursor_row_ = 0;
  int cursor_col_ = 0;
  int attribute_ = -1;
  std::optional<bool> cursor_shown_;  // what the terminal was last told; nothing when unknown
};

}  // namespace strata
