// The benchmark program: Google Benchmark's runner, ending with status 1
// when a benchmark could not run for want of the corpus.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>

#include "corpus_bench.h"
#include "support/corpus.h"

namespace strata::bench {
namespace {

std::atomic<bool> g_corpus_missing{false};

}  // namespace

bool HaveCorpusFor(benchmark::State& state) {
  if (testing::HaveCorpus()) return true;
  g_corpus_missing = true;
  state.SkipWithError(testing::MissingCorpusMessage().c_str());
  return false;
}

bool CorpusWasMissing() { return g_corpus_missing; }

}  // namespace strata::bench

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (strata::bench::CorpusWasMissing()) {
    std::fprintf(stderr, "strata_bench: %s\n", strata::testing::MissingCorpusMessage().c_str());
    return 1;
  }
  return 0;
}
