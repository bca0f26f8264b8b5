#!/usr/bin/env bash
# Times Strata's batch print and clean jobs (with and without comment
# boxes) side by side with the tools a
# user would pick instead to paginate a listing (enscript, trueprint), on a
# generated QuickBASIC program of 50,000 lines (about 1.9 MB), times the PDF
# of the same printout beside enscript's PostScript made into a PDF by
# ghostscript, and measures the peak memory of both jobs at 50,000 and
# 500,000 lines. It times clean
# to NAME.NEW (which reads back the copy and checks it is the same program)
# against clean --stdout on that program and on the QuickBASIC corpus
# concatenated (each file cut at its Ctrl-Z; skipped when the corpus is not
# at ../shared/corpus or STRATA_CORPUS_DIR). It times the listing (list and
# list --html) against print on both programs, and takes from a benchmark
# of the in-memory console (bench/screen_job_bench.cpp, built in
# build/compare-bench) the menu's screen job against the batch print job,
# per source line.
#
#   bench/compare.sh [--strict]
#
# Every command but the PDF writes to /dev/null. Strata is built in build/compare
# (Release) unless STRATA names a binary to use. The Debian packages the
# script needs (hyperfine, enscript, trueprint, ghostscript, time) are
# installed when missing. The targets: print in at most a third of
# enscript's time, clean in at most a fifth, clean to NAME.NEW in at most
# twice clean --stdout, the PDF in at most a sixth of enscript | ps2pdf,
# list and list --html in at most 1.2 times print, the menu's screen job in
# at most 1.2 times the batch print job per line, peak memory at most 4 MiB. With --strict the script
# ends with status 1 when one of them is missed.
set -euo pipefail
cd "$(dirname "$0")/.."

strict=0
[ "${1:-}" = --strict ] && strict=1

scripts/ensure-packages hyperfine enscript trueprint ghostscript time cmake g++ make \
  libbenchmark-dev libgtest-dev

STRATA=$(bench/build-strata.sh)

work=$(mktemp -d "${TMPDIR:-/tmp}/strata-compare-XXXXXX")
trap 'rm -rf "$work"' EXIT
small=$work/BENCH.BAS
large=$work/LARGE.BAS
bench/make-program.sh 50000 >"$small"
bench/make-program.sh 500000 >"$large"

echo "Program: $(wc -l <"$small") lines, $(wc -c <"$small") bytes"
echo "Strata: $STRATA"
echo

# The jobs must work before they are timed.
"$STRATA" print "$small" -o - >/dev/null
"$STRATA" clean "$small" --stdout >/dev/null

hyperfine -N --warmup 3 --min-runs 20 --export-csv "$work/times.csv" \
  -n print "$STRATA print $small -o -" \
  -n clean "$STRATA clean $small --stdout" \
  -n clean-boxes "$STRATA clean --comments $small --stdout" \
  -n enscript "enscript -q -p - $small" \
  -n trueprint "trueprint -s - $small"

# A PDF file is the job's output here: /dev/null is no PDF destination.
"$STRATA" print "$small" -o "$work/strata.pdf"
hyperfine -N --warmup 2 --min-runs 10 --export-csv "$work/pdf-times.csv" \
  -n pdf "$STRATA print $small -o $work/strata.pdf" \
  -n enscript-ps2pdf "bash -c 'enscript -q -p - $small | ps2pdf - $work/enscript.pdf'"

mean() { awk -F, -v name="$1" '$1 == name { print $2 * 1000 }' "$work/times.csv" "$work/pdf-times.csv"; }
print_ms=$(mean print)
clean_ms=$(mean clean)
boxes_ms=$(mean clean-boxes)
enscript_ms=$(mean enscript)
trueprint_ms=$(mean trueprint)
pdf_ms=$(mean pdf)
ps2pdf_ms=$(mean enscript-ps2pdf)

missed=0
check() {  # check VALUE LIMIT: sets verdict, notes a miss
  if awk -v v="$1" -v l="$2" 'BEGIN { exit !(v <= l) }'; then verdict=meets; else
    verdict=MISSES
    missed=1
  fi
}

echo
echo "Mean times (ms) and ratios"
printf '  %-16s %8.1f\n' print "$print_ms" clean "$clean_ms" clean-boxes "$boxes_ms" \
  enscript "$enscript_ms" trueprint "$trueprint_ms" pdf "$pdf_ms" "enscript|ps2pdf" "$ps2pdf_ms"
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }
r=$(ratio "$print_ms" "$enscript_ms")
check "$r" 0.3334
echo "  print / enscript  = $r  (target <= 0.333: $verdict)"
r=$(ratio "$clean_ms" "$enscript_ms")
check "$r" 0.2
echo "  clean / enscript  = $r  (target <= 0.200: $verdict)"
r=$(ratio "$boxes_ms" "$enscript_ms")
check "$r" 0.2
echo "  clean-boxes / enscript = $r  (target <= 0.200: $verdict)"
r=$(ratio "$pdf_ms" "$ps2pdf_ms")
check "$r" 0.1667
echo "  pdf / enscript|ps2pdf = $r  (target <= 0.167: $verdict)"
echo "  print / trueprint = $(ratio "$print_ms" "$trueprint_ms")"
echo "  clean / trueprint = $(ratio "$clean_ms" "$trueprint_ms")"

# Clean to NAME.NEW against clean --stdout.
corpus_dir=${STRATA_CORPUS_DIR:-$PWD/../shared/corpus}
copies=("$small")
if [ -d "$corpus_dir" ]; then
  corpus=$work/CORPUS.BAS
  find "$corpus_dir" -iname '*.bas' -print0 | sort -z |
    while IFS= read -r -d '' f; do awk 'BEGIN { RS = "\032" } NR == 1 { printf "%s", $0 }' "$f"; done >"$corpus"
  copies+=("$corpus")
fi
echo
echo "Clean to NAME.NEW against clean --stdout (target <= 2.0)"
for file in "${copies[@]}"; do
  hyperfine -N --warmup 3 --min-runs 20 --export-csv "$work/new.csv" \
    -n new "$STRATA clean $file" -n stdout "$STRATA clean $file --stdout" >/dev/null 2>&1
  new_ms=$(awk -F, '$1 == "new" { print $2 * 1000 }' "$work/new.csv")
  stdout_ms=$(awk -F, '$1 == "stdout" { print $2 * 1000 }' "$work/new.csv")
  r=$(ratio "$new_ms" "$stdout_ms")
  check "$r" 2
  printf '  %-12s %6.1f ms / %5.1f ms = %s  (%s)\n' "$(basename "$file")" "$new_ms" "$stdout_ms" "$r" "$verdict"
done

echo
echo "The listing against print, medians (target <= 1.2)"
for file in "${copies[@]}"; do
  hyperfine -N --warmup 3 --min-runs 30 --export-csv "$work/list.csv" \
    -n print "$STRATA print $file -o -" -n list "$STRATA list $file" \
    -n html "$STRATA list --html $file" >/dev/null 2>&1
  # Medians: a few slow runs on a busy machine move a mean more than the jobs differ.
  job_ms() { awk -F, -v name="$1" '$1 == name { print $4 * 1000 }' "$work/list.csv"; }
  for job in list html; do
    r=$(ratio "$(job_ms $job)" "$(job_ms print)")
    check "$r" 1.2
    printf '  %-12s %-4s %6.1f ms / %5.1f ms = %s  (%s)\n' "$(basename "$file")" $job \
      "$(job_ms $job)" "$(job_ms print)" "$r" "$verdict"
  done
done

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
  median() {
    awk -F, -v name="$1" 'NR == 1 { for (i = 1; i <= NF; i++) { gsub(/"/, "", $i); col[$i] = i }; next }
      $1 ~ /_median"?$/ { print $col[name] }' "$work/screen.csv"
  }
  r=$(median screen_per_print)
  screen_ns=$(median screen_ns_per_line)
  print_ns=$(median print_ns_per_line)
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

if [ $strict = 1 ] && [ $missed = 1 ]; then exit 1; fi
exit 0
