// What a long listing costs on the terminal: bytes written per listing
// line and the time to encode them.

#include <benchmark/benchmark.h>

#include <string>

#include "console/screen_model.h"
#include "host/terminal_display.h"
#include "host/terminal_output.h"

namespace strata {
namespace {

class CountingSink : public OutputSink {
 public:
  void Write(std::string_view bytes) override {
    total += bytes.size();
    ++writes;
  }
  std::size_t total = 0;
  std::size_t writes = 0;
};

/// Listing lines scrolled through the window, with the display brought up
/// to date every `lines_per_update` lines (1: every line reaches the
/// terminal; larger: a burst between two updates).
void BM_ListingThroughTerminal(benchmark::State& state) {
  const int lines_per_update = static_cast<int>(state.range(0));
  CountingSink sink;
  int64_t now = 0;
  TerminalDisplay display(sink, [&now] { return now; });
  ScreenModel screen;
  screen.SetColor(11, 1);
  screen.ClearWindow();
  screen.SetCursor(24, 1);
  display.Present(screen, true);
  const std::size_t start = sink.total;
  int64_t lines = 0;
  for (auto _ : state) {
    screen.PutText("\xBA    \xBA    \xC9\xCD\xCD\xCD>");
    screen.SetColor(15, 1);
    screen.PutText("IF ");
    screen.SetColor(11, 1);
    screen.PutLine("LEN(LEADLINE$) + LEN(P$) > 78 THEN " + std::to_string(lines));
    if (++lines % lines_per_update == 0) display.Present(screen, true);
    now += 1;
  }
  display.Present(screen, true);
  state.counters["bytes_per_line"] =
      static_cast<double>(sink.total - start) / static_cast<double>(lines);
  state.SetItemsProcessed(lines);
}
BENCHMARK(BM_ListingThroughTerminal)->Arg(1)->Arg(10)->Arg(100);

}  // namespace
}  // namespace strata
