// The same-program check over real programs: every text file of the
// QuickBASIC corpus read as a statement stream beside its cleaned copy
// (without and with comment boxes), as clean does before a copy replaces
// NAME.NEW: both texts in hand, and the copy given to the check on its own
// thread in the file table's writes while the source is read there.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "check/same_program.h"
#include "check/written_copy_check.h"
#include "console/file_table.h"
#include "host/stream_ports.h"
#include "corpus_bench.h"
#include "intake/list_source.h"
#include "listing/keyword_table.h"
#include "program.h"
#include "support/corpus.h"
#include "support/memory_devices.h"

namespace strata {
namespace {

struct CleanedPair {
  std::string source;
  std::string copy;
};

/// The corpus's text files and their cleaned copies, made once; mode 4 is
/// the clean job, mode 3 the clean job with comment boxes.
const std::vector<CleanedPair>& Pairs(int mode) {
  static std::vector<CleanedPair> pairs[5];
  std::vector<CleanedPair>& out = pairs[mode];
  if (!out.empty()) return out;
  for (const std::string& file : testing::CorpusTextFiles()) {
    std::string bytes = testing::ReadHostFile(testing::CorpusPath(file));
    testing::Rig rig;
    rig.files.Store("PROG.BAS", bytes);
    Program& program = rig.program;
    FillKeywordTable(program.keywords);
    program.modes.RunMode = static_cast<int16_t>(mode);
    program.modes.CleanFlag = 1;
    program.modes.CommentFlag = mode == 3 ? 1 : 0;
    rig.keys.Type("PROG\r");
    rig.keys.Type(std::string(100000, 'x'));
    ListSource(program);
    if (std::optional<std::string> copy = rig.files.Load("PROG.NEW")) {
      out.push_back({std::move(bytes), std::move(*copy)});
    }
  }
  return out;
}

/// Times `check` (the verdict over one pair) over every pair of the mode,
/// which must all be the same program.
template <typename Check>
void TimeOverPairs(benchmark::State& state, int mode, Check check) {
  if (!bench::HaveCorpusFor(state)) return;
  const std::vector<CleanedPair>& pairs = Pairs(mode);
  if (pairs.empty()) {
    state.SkipWithError("no cleaned copy was made");
    return;
  }
  std::size_t bytes = 0;
  for (auto _ : state) {
    for (const CleanedPair& pair : pairs) {
      const SameProgramVerdict verdict = check(pair);
      if (!verdict.same) {
        state.SkipWithError(verdict.detail.c_str());
        return;
      }
      bytes += pair.source.size() + pair.copy.size();
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
  state.counters["files"] = static_cast<double>(pairs.size());
}

void SameProgramCheck(benchmark::State& state) {
  const int mode = static_cast<int>(state.range(0));
  TimeOverPairs(state, mode, [](const CleanedPair& pair) {
    return CompareProgramTexts(pair.source, pair.copy);
  });
  state.SetLabel(mode == 3 ? "copies with boxes" : "copies");
}

BENCHMARK(SameProgramCheck)->Arg(4)->Arg(3)->Unit(benchmark::kMillisecond);

void WrittenCopyCheckOnItsThread(benchmark::State& state) {
  TimeOverPairs(state, 4, [](const CleanedPair& pair) {
    WrittenCopyCheck check(std::make_unique<TextInputFile>(pair.source));
    const std::string_view copy = pair.copy;
    for (std::size_t at = 0; at < copy.size(); at += FileTable::kBufferSize) {
      check.Take(copy.substr(at, FileTable::kBufferSize));
    }
    return check.Verdict();
  });
}

BENCHMARK(WrittenCopyCheckOnItsThread)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace strata
