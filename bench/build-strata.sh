#!/usr/bin/env bash
# Prints the path of the Strata binary the bench scripts time: STRATA when
# it is set, else a Release build made in build/compare.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -n "${STRATA:-}" ]; then
  echo "$STRATA"
  exit 0
fi
cmake -S . -B build/compare -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
  -DSTRATA_BENCHMARKS=OFF >/dev/null
cmake --build build/compare --target strata -j "$(nproc 2>/dev/null || echo 2)" >/dev/null
echo "$PWD/build/compare/strata"
