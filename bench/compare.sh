#!/usr/bin/env bash
# Times Strata's jobs against the tools a user would pick instead and
# against each other, and checks each ratio against its target:
#
# - print, clean --stdout and clean --comments --stdout against enscript
#   (and, for information, trueprint) paginating the same file;
# - the PDF of the printout against enscript's PostScript made into a PDF
#   by ghostscript (enscript | ps2pdf);
# - clean to NAME.NEW (which checks that the copy is the same program)
#   against clean --stdout;
# - the listing (list and list --html) against print;
# - print over a program with 100,000 labels against the same program with
#   a plain statement in each label's place (what the name index adds);
# - the menu's screen job against the batch print job, per source line,
#   from a benchmark of the in-memory console (bench/screen_job_bench.cpp,
#   built in build/compare-bench);
# - the peak memory of print and clean at 50,000 and 500,000 lines.
#
# The programs: one of 50,000 lines (about 1.9 MB) made by
# bench/make-program.sh, and the QuickBASIC corpus concatenated (each file
# cut at its Ctrl-Z; left out when the corpus is not at ../shared/corpus or
# STRATA_CORPUS_DIR).
#
#   bench/compare.sh [--strict] [ROUNDS]
#
# Each ratio is the median over ROUNDS rounds (default 9) of the ratio of
# the two jobs' median times in one round, where a round runs every job
# being compared a few times, one job after another: a machine that slows
# down for a while slows both sides of a ratio alike.
#
# Every command but the PDF writes to /dev/null. Strata is built in
# build/compare (Release) unless STRATA names a binary to use. The Debian
# packages the script needs (hyperfine, enscript, trueprint, ghostscript,
# time) are installed when missing. The targets: print in at most a quarter
# of enscript's time, both clean jobs in at most a sixth, the PDF in at most
# a sixth of enscript | ps2pdf, clean to NAME.NEW in at most twice clean
# --stdout, list and list --html in at most 1.2 times print, 100,000 labels
# adding at most half to print, the menu's screen job in at most 1.2 times
# the batch print job per line, peak memory at most 4 MiB. With --strict the
# script ends with status 1 when one of them is missed.
set -euo pipefail
cd "$(dirname "$0")/.."

strict=0
[ "${1:-}" = --strict ] && { strict=1; shift; }
rounds=${1:-9}

scripts/ensure-packages hyperfine enscript trueprint ghostscript time cmake g++ make \
  libbenchmark-dev libgtest-dev

STRATA=$(bench/build-strata.sh)

work=$(mktemp -d "${TMPDIR:-/tmp}/strata-compare-XXXXXX")
trap 'rm -rf "$work"' EXIT
small=$work/BENCH.BAS
large=$work/LARGE.BAS
bench/make-program.sh 50000 >"$small"
bench/make-program.sh 500000 >"$large"
programs=("$small")
corpus_dir=${STRATA_CORPUS_DIR:-$PWD/../shared/corpus}
if [ -d "$corpus_dir" ]; then
  corpus=$work/CORPUS.BAS
  find "$corpus_dir" -iname '*.bas' -print0 | sort -z |
    while IFS= read -r -d '' f; do awk 'BEGIN { RS = "\032" } NR == 1 { printf "%s", $0 }' "$f"; done >"$corpus"
  programs+=("$corpus")
fi

echo "Strata: $STRATA"
for file in "${programs[@]}"; do
  echo "Program $(basename "$file"): $(wc -l <"$file") lines, $(wc -c <"$file") bytes"
done
echo "Rounds: $rounds"

# The jobs must work before they are timed.
"$STRATA" print "$small" -o - >/dev/null
"$STRATA" clean "$small" --stdout >/dev/null

# run_rounds OUT RUNS NAME COMMAND [NAME COMMAND ...]: the rounds, each
# running every command RUNS times (after one warm-up run) one after
# another; each round's median time of each command is appended to OUT as
# "ROUND NAME MS".
run_rounds() {
  local out=$1 runs=$2 r
  shift 2
  local args=()
  while [ $# -gt 0 ]; do args+=(-n "$1" "$2"); shift 2; done
  for ((r = 1; r <= rounds; r++)); do
    hyperfine -N --warmup 1 --runs "$runs" --export-csv "$work/round.csv" "${args[@]}" >/dev/null 2>&1
    awk -F, -v r="$r" 'NR > 1 { print r, $1, $4 * 1000 }' "$work/round.csv" >>"$out"
  done
}
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
# time_of OUT NAME: the median over the rounds of NAME's time.
time_of() { awk -v a="$2" '$2 == a { print $3 }' "$1" | median; }
# ratio_of OUT A B: the median over the rounds of A's time over B's.
ratio_of() {
  awk -v a="$2" -v b="$3" '$2 == a { ta[$1] = $3 } $2 == b { tb[$1] = $3 }
    END { for (r in ta) printf "%.4f\n", ta[r] / tb[r] }' "$1" | median
}

missed=0
check() {  # check VALUE LIMIT: sets verdict, notes a miss
  if awk -v v="$1" -v l="$2" 'BEGIN { exit !(v <= l) }'; then verdict=meets; else
    verdict=MISSES
    missed=1
  fi
}
# report OUT A B LIMIT LABEL: prints the ratio of A to B against its limit.
report() {
  local r
  r=$(ratio_of "$1" "$2" "$3")
  check "$r" "$4"
  printf '  %-34s %7.1f ms / %7.1f ms = %.3f  (target <= %.3f: %s)\n' "$5" \
    "$(time_of "$1" "$2")" "$(time_of "$1" "$3")" "$r" "$4" "$verdict"
}

for file in "${programs[@]}"; do
  name=$(basename "$file" .BAS)
  echo
  echo "$(basename "$file"): medians (ms) and ratios"
  run_rounds "$work/batch-$name" 10 \
    print "$STRATA print $file -o -" \
    clean "$STRATA clean $file --stdout" \
    clean-boxes "$STRATA clean --comments $file --stdout" \
    enscript "enscript -q -p - $file" \
    trueprint "trueprint -s - $file"
  report "$work/batch-$name" print enscript 0.25 "print / enscript"
  report "$work/batch-$name" clean enscript 0.1667 "clean / enscript"
  report "$work/batch-$name" clean-boxes enscript 0.1667 "clean --comments / enscript"
  printf '  %-34s %.3f, clean / trueprint %.3f\n' "print / trueprint" \
    "$(ratio_of "$work/batch-$name" print trueprint)" "$(ratio_of "$work/batch-$name" clean trueprint)"

  # A PDF file is the job's output here: /dev/null is no PDF destination.
  "$STRATA" print "$file" -o "$work/strata.pdf"
  run_rounds "$work/pdf-$name" 1 \
    pdf "$STRATA print $file -o $work/strata.pdf" \
    enscript-ps2pdf "bash -c 'enscript -q -p - $file | ps2pdf - $work/enscript.pdf'"
  report "$work/pdf-$name" pdf enscript-ps2pdf 0.1667 "pdf / enscript | ps2pdf"

  # Clean to NAME.NEW reads back the copy and checks it is the same program.
  run_rounds "$work/new-$name" 10 \
    new "$STRATA clean $file" \
    stdout "$STRATA clean $file --stdout"
  report "$work/new-$name" new stdout 2 "clean to NAME.NEW / clean --stdout"

  run_rounds "$work/list-$name" 10 \
    print "$STRATA print $file -o -" \
    list "$STRATA list $file" \
    html "$STRATA list --html $file"
  report "$work/list-$name" list print 1.2 "list / print"
  report "$work/list-$name" html print 1.2 "list --html / print"
done

# 100,000 labels spread evenly over the 500,000-line program, in random
# order of their names, against the same program with a plain statement in
# each label's place: what sorting and listing the index adds to print.
awk 'BEGIN { seed = 7 } { print }
  NR % 5 == 0 && n < 100000 { seed = (seed * 16807) % 2147483647; printf "Name%d:\r\n", seed; ++n }' \
  "$large" >"$work/NAMED.BAS"
sed 's/^Name\([0-9]*\):\r$/N\1 = 1\r/' "$work/NAMED.BAS" >"$work/UNNAMED.BAS"
echo
echo "The name index: print with 100,000 labels against print without"
run_rounds "$work/labels" 3 \
  labels "$STRATA print -o /dev/null $work/NAMED.BAS" \
  plain "$STRATA print -o /dev/null $work/UNNAMED.BAS"
report "$work/labels" labels plain 1.5 "with labels / without"

# The menu's screen job needs a terminal: it is timed through the in-memory
# console by a benchmark, against the batch print job over the same program.
echo
echo "The menu's screen job against the batch print job, per line (target <= 1.2)"
if [ -d "$corpus_dir" ]; then
  cmake -S . -B build/compare-bench -DCMAKE_BUILD_TYPE=Release -DSTRATA_BENCHMARKS=ON \
    -DSTRATA_CORPUS_DIR="$corpus_dir" >/dev/null
  cmake --build build/compare-bench --target strata_bench -j "$(nproc 2>/dev/null || echo 2)" >/dev/null
  build/compare-bench/bench/strata_bench --benchmark_filter='^ScreenJobAgainstPrint' \
    --benchmark_repetitions=5 --benchmark_format=csv 2>/dev/null >"$work/screen.csv"
  # A counter's median over the repetitions.
  counter_median() {
    awk -F, -v name="$1" 'NR == 1 { for (i = 1; i <= NF; i++) { gsub(/"/, "", $i); col[$i] = i }; next }
      $1 ~ /_median"?$/ { print $col[name] }' "$work/screen.csv"
  }
  r=$(counter_median screen_per_print)
  screen_ns=$(counter_median screen_ns_per_line)
  print_ns=$(counter_median print_ns_per_line)
  check "$r" 1.2
  printf '  screen job %.0f ns / print %.0f ns a line = %.3f  (%s)\n' "$screen_ns" "$print_ns" "$r" "$verdict"
else
  echo "  skipped: no corpus at $corpus_dir"
fi

echo
echo "Peak memory (KiB, maximum resident set; target <= 4096)"
for file in "$small" "$large"; do
  lines=$(wc -l <"$file")
  for job in print clean; do
    if [ $job = print ]; then args=(print "$file" -o -); else args=(clean "$file" --stdout); fi
    kib=$(/usr/bin/time -f %M "$STRATA" "${args[@]}" 2>&1 >/dev/null | tail -n 1)
    check "$kib" 4096
    printf '  %-5s %7d lines: %6d KiB  %s\n' $job "$lines" "$kib" "$verdict"
  done
done

echo
if [ $missed = 1 ]; then echo "Some targets are missed on this machine (MISSES above)."; else
  echo "Every target is met on this machine."
fi
if [ $strict = 1 ] && [ $missed = 1 ]; then exit 1; fi
exit 0
