// The menu's screen job against the batch print job, line for line: the
// QuickBASIC corpus as one program (each file cut at its Ctrl-Z), listed on
// a terminal that is shown (frames at the display's own pace, the rows
// kept for reading back) and printed by a console without a terminal, as
// `strata print` does. The two runs take turns; the counters give each
// job's processor time per source line and their ratio.

#include <benchmark/benchmark.h>

#include <time.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "corpus_bench.h"
#include "host/headless_ports.h"
#include "host/terminal_display.h"
#include "host/terminal_output.h"
#include "intake/list_source.h"
#include "intake/listing_history.h"
#include "listing/keyword_table.h"
#include "listing/modes.h"
#include "program.h"
#include "support/corpus.h"
#include "support/memory_devices.h"
#include "support/memory_file_system.h"

namespace strata {
namespace {

/// The processor time of this thread, in seconds: a machine shared with
/// other work slows a job's wall time, not this.
double ThreadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

int64_t SteadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

/// The corpus's text files one after the other, each cut at its Ctrl-Z.
const std::string& CorpusProgram() {
  static const std::string program = [] {
    std::string bytes;
    for (const std::string& file : testing::CorpusTextFiles()) {
      const std::string text = testing::ReadHostFile(testing::CorpusPath(file));
      bytes.append(text.substr(0, text.find('\x1a')));
    }
    return bytes;
  }();
  return program;
}

std::size_t LinesOf(const std::string& bytes) {
  std::size_t lines = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r') {
      ++lines;
      if (i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    } else if (bytes[i] == '\n') {
      ++lines;
    }
  }
  return lines;
}

/// What the terminal is sent, counted and dropped.
class CountingOutput : public OutputSink {
 public:
  void Write(std::string_view bytes) override { total += bytes.size(); }
  std::size_t total = 0;
};

/// A keyboard that is there and never typed on, read on the real clock.
class IdleKeys : public KeySource {
 public:
  std::optional<uint8_t> ReadByte() override { return std::nullopt; }
  int64_t NowMs() override { return SteadyMs(); }
  void Idle() override {}
  bool Typed() const override { return true; }
};

/// The printer as a byte count.
class CountingPrinter : public PrinterPort {
 public:
  void Send(std::string_view bytes) override { total += bytes.size(); }
  std::size_t total = 0;
};

constexpr const char* kSourceName = "CORPUS.BAS";

Modes JobModes(int run_mode) {
  Modes modes;
  modes.RunMode = static_cast<int16_t>(run_mode);
  modes.PrinterFlag = run_mode == 2 ? 1 : 0;
  return modes;
}

RunRequest RequestFor() {
  RunRequest request;
  request.source_name = kSourceName;
  return request;
}

/// The menu's screen job: the listing on a shown terminal, its rows kept.
double ScreenJobSeconds(CountingOutput& terminal) {
  testing::MemoryFileSystem files;
  files.Store(kSourceName, CorpusProgram());
  TerminalDisplay display(terminal, SteadyMs);
  IdleKeys keys;
  testing::MemoryClock clock;
  NoPrinter printer;
  Console console(Ports{display, keys, clock, printer, files});
  Program program(console);
  FillKeywordTable(program.keywords);
  program.modes = JobModes(1);
  ListingHistory history;
  RunRequest request = RequestFor();
  request.screen_rows = &history;
  const double start = ThreadSeconds();
  ListFile(program, std::move(request));
  console.Present();
  const double took = ThreadSeconds() - start;
  benchmark::DoNotOptimize(history.rows());
  return took;
}

/// The batch print job: no terminal, no keyboard, the printout counted.
double PrintJobSeconds(CountingPrinter& printer) {
  testing::MemoryFileSystem files;
  files.Store(kSourceName, CorpusProgram());
  NoDisplay display;
  NoKeys keys;
  testing::MemoryClock clock;
  Console console(Ports{display, keys, clock, printer, files});
  Program program(console);
  FillKeywordTable(program.keywords);
  program.modes = JobModes(2);
  const double start = ThreadSeconds();
  ListFile(program, RequestFor());
  return ThreadSeconds() - start;
}

void ScreenJobAgainstPrint(benchmark::State& state) {
  if (!bench::HaveCorpusFor(state)) return;
  const double lines = static_cast<double>(LinesOf(CorpusProgram()));
  double screen = 0;
  double print = 0;
  CountingOutput terminal;
  CountingPrinter printer;
  for (auto _ : state) {
    screen += ScreenJobSeconds(terminal);
    print += PrintJobSeconds(printer);
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["lines"] = lines;
  state.counters["screen_ns_per_line"] = screen / runs / lines * 1e9;
  state.counters["print_ns_per_line"] = print / runs / lines * 1e9;
  state.counters["screen_per_print"] = screen / print;
  state.counters["terminal_bytes_per_line"] = static_cast<double>(terminal.total) / runs / lines;
}

BENCHMARK(ScreenJobAgainstPrint)->Unit(benchmark::kMillisecond)->MinTime(1.0);

/// The screen job alone, for instruction counts of it.
void ScreenJob(benchmark::State& state) {
  if (!bench::HaveCorpusFor(state)) return;
  CountingOutput terminal;
  for (auto _ : state) ScreenJobSeconds(terminal);
  state.counters["lines"] = static_cast<double>(LinesOf(CorpusProgram()));
}

/// The print job alone.
void PrintJob(benchmark::State& state) {
  if (!bench::HaveCorpusFor(state)) return;
  CountingPrinter printer;
  for (auto _ : state) PrintJobSeconds(printer);
  state.counters["lines"] = static_cast<double>(LinesOf(CorpusProgram()));
}

BENCHMARK(ScreenJob)->Unit(benchmark::kMillisecond);
BENCHMARK(PrintJob)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace strata
