// Whole runs over real programs: every text file of the QuickBASIC corpus
// read, split, laid out and emitted by ListSource in each of the four jobs,
// through the in-memory devices, the cleaned copies written beside the
// programs in the file system in memory.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "corpus_bench.h"
#include "intake/list_source.h"
#include "listing/keyword_table.h"
#include "program.h"
#include "support/corpus.h"
#include "support/memory_devices.h"

namespace strata {
namespace {

struct SourceFile {
  std::string name;  // as typed at the prompt, without the extension
  std::string bytes;
  std::size_t lines;
};

/// The corpus's text files, read once.
const std::vector<SourceFile>& Sources() {
  static const std::vector<SourceFile> sources = [] {
    std::vector<SourceFile> out;
    int n = 0;
    for (const std::string& file : testing::CorpusTextFiles()) {
      std::string bytes = testing::ReadHostFile(testing::CorpusPath(file));
      std::string name = "P";
      name.append(std::to_string(++n));
      const std::size_t lines = std::count(bytes.begin(), bytes.end(), '\n') +
                                std::count(bytes.begin(), bytes.end(), '\r');
      out.push_back({std::move(name), std::move(bytes), lines});
    }
    return out;
  }();
  return sources;
}

void WholeRuns(benchmark::State& state) {
  if (!bench::HaveCorpusFor(state)) return;
  const int mode = static_cast<int>(state.range(0));
  std::size_t bytes = 0;
  std::size_t files = 0;
  for (auto _ : state) {
    for (const SourceFile& source : Sources()) {
      testing::Rig rig;
      rig.files.Store(source.name + ".BAS", source.bytes);
      Program& program = rig.program;
      FillKeywordTable(program.keywords);
      program.modes.RunMode = static_cast<int16_t>(mode);
      program.modes.PrinterFlag = mode == 2 ? 1 : 0;
      program.modes.CleanFlag = mode >= 3 ? 1 : 0;
      program.modes.CommentFlag = mode == 3 ? 1 : 0;
      // The name, then one key for each poll of the reading loop and one
      // for the closing wait.
      rig.keys.Type(source.name + "\r");
      rig.keys.Type(std::string(source.lines + 2, 'x'));
      ListSource(program);
      benchmark::DoNotOptimize(rig.printer.bytes.data());
      bytes += source.bytes.size();
      ++files;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
  state.counters["files"] = static_cast<double>(Sources().size());
  state.counters["files/s"] =
      benchmark::Counter(static_cast<double>(files), benchmark::Counter::kIsRate);
  static const char* const kJobs[] = {"", "screen", "print", "clean+boxes", "clean"};
  state.SetLabel(kJobs[mode]);
}

BENCHMARK(WholeRuns)->DenseRange(1, 4)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace strata
