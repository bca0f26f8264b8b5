// A single-line IF with many statements behind its THEN, laid out into its
// block form: the time should grow in proportion to the statement's length
// (up to the longest line a source file can hold), not with its square.

#include <benchmark/benchmark.h>

#include <string>

#include "support/layout_harness.h"

namespace strata {
namespace {

// "IF X THEN A = 1: A = 1: ...", with a string every few statements and
// the one ELSE halfway, so that every kind of cut is taken.
std::string LongSingleIf(int statements) {
  std::string s = "IF X THEN ";
  for (int i = 0; i < statements; ++i) {
    if (i > 0) s += i == statements / 2 ? " ELSE " : ": ";
    s += i % 5 == 0 ? "PRINT \"a:b\"" : "A = 1";
  }
  return s;
}

void BM_SingleIfExpansion(benchmark::State& state) {
  const int statements = static_cast<int>(state.range(0));
  const std::string statement = LongSingleIf(statements);
  for (auto _ : state) {
    state.PauseTiming();
    testing::LayoutHarness run(testing::LayoutMode::kPrint, false);
    state.ResumeTiming();
    run.LayOne(statement);
    benchmark::DoNotOptimize(run.rig.printer.bytes.data());
  }
  state.SetComplexityN(statements);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(statement.size()));
}
BENCHMARK(BM_SingleIfExpansion)
    ->RangeMultiplier(4)
    ->Range(16, 4096)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity();

}  // namespace
}  // namespace strata
