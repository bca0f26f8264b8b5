#pragma once
// The benchmarks over the shared QuickBASIC corpus: without it they would
// measure nothing and report it as a result, so each of them stops with an
// error instead, and the benchmark program ends with status 1.

#include <benchmark/benchmark.h>

namespace strata::bench {

/// True when the corpus is there. Otherwise stops the benchmark with an
/// error saying where the corpus was looked for.
bool HaveCorpusFor(benchmark::State& state);

/// True when a benchmark found the corpus missing.
bool CorpusWasMissing();

}  // namespace strata::bench
