// Whole runs over real programs: every text file of the QuickBASIC corpus
// read, split, laid out and emitted by ListSource in each of the four jobs,
// through the in-memory devices. Copies of the files sit in a temporary
// directory so that the cleaned copies can be written next to them.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "intake/list_source.h"
#include "listing/keyword_table.h"
#include "program.h"
#include "corpus_bench.h"
#include "support/corpus.h"
#include "support/memory_devices.h"

namespace strata {
namespace {

namespace fs = std::filesystem;

struct SourceFile {
  std::string path;
  std::size_t bytes;
  std::size_t lines;
};

/// A temporary directory, removed with everything in it at the end.
struct ScratchDirectory {
  ScratchDirectory() {
    std::string pattern = (fs::temp_directory_path() / "strata-bench-XXXXXX").string();
    path = ::mkdtemp(pattern.data());
  }
  ~ScratchDirectory() { fs::remove_all(path); }
  fs::path path;
};

/// The corpus's text files, copied once into a temporary directory.
const std::vector<SourceFile>& Sources() {
  static const ScratchDirectory scratch;
  static const std::vector<SourceFile> sources = [] {
    std::vector<SourceFile> out;
    const fs::path& dir = scratch.path;
    int n = 0;
    for (const std::string& file : testing::CorpusTextFiles()) {
      const std::string bytes = testing::ReadHostFile(testing::CorpusPath(file));
      std::string name = "P";
      name.append(std::to_string(++n)).append(".BAS");
      const fs::path copy = dir / name;
      std::ofstream(copy, std::ios::binary) << bytes;
      const std::size_t lines = std::count(bytes.begin(), bytes.end(), '\n') +
                                std::count(bytes.begin(), bytes.end(), '\r');
      out.push_back({copy.string(), bytes.size(), lines});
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
      Program& program = rig.program;
      FillKeywordTable(program.keywords);
      program.modes.RunMode = static_cast<int16_t>(mode);
      program.modes.PrinterFlag = mode == 2 ? 1 : 0;
      program.modes.CleanFlag = mode >= 3 ? 1 : 0;
      program.modes.CommentFlag = mode == 3 ? 1 : 0;
      // The name, then one key for each poll of the reading loop and one
      // for the closing wait.
      rig.keys.Type(source.path + "\r");
      rig.keys.Type(std::string(source.lines + 2, 'x'));
      ListSource(program);
      benchmark::DoNotOptimize(rig.printer.bytes.data());
      bytes += source.bytes;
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
