#!/usr/bin/env bash
# Measures what the batch commands hold and how long the jobs that used to
# grow with their input take, and prints a table:
#
# - the peak memory (maximum resident set) of list, list --html, clean
#   --check, clean --diff (a small change and one on every indented line),
#   print, print to a PDF and a program on standard input, on a generated
#   program of LINES lines (default 1,000,000, about 37 MB);
# - the bytes the name index takes per label: print over a program of
#   1,000,000 labels against the same program without them;
# - what 100,000 labels add to the print job (the index sorted and
#   listed), against the same program with plain statements in their place;
# - strata clean over 20,000 files against the same lines in one file, in
#   $TMPDIR and on a tmpfs.
#
#   bench/memory.sh [LINES]
#
# Strata is built in build/compare (Release) unless STRATA names a binary.
# Needs GNU time (Debian time) and hyperfine; both are installed when
# missing. The files are made in $TMPDIR (default /tmp), which must hold
# about 1.5 GB; the 20,000 files there make the clean's time depend on
# that disk (each copy is synced to it as it is saved).
set -euo pipefail
cd "$(dirname "$0")/.."

lines=${1:-1000000}
scripts/ensure-packages time hyperfine cmake g++ make

STRATA=$(bench/build-strata.sh)

work=$(mktemp -d "${TMPDIR:-/tmp}/strata-memory-XXXXXX")
trap 'rm -rf "$work"' EXIT
program=$work/BIG.BAS
bench/make-program.sh "$lines" >"$program"
# The cleaned program with two lines changed: a diff of a small change.
"$STRATA" clean --stdout "$program" >"$work/TIDY.BAS"
awk -v a=$((lines / 2)) -v b=$((lines * 7 / 10)) \
  '{ if (NR == a) print "IF A THEN B\r"; else if (NR == b) print "X = 1: Y = 2\r"; else print }' \
  "$work/TIDY.BAS" >"$work/SMALL.BAS"

echo "Program: $(wc -l <"$program") lines, $(wc -c <"$program") bytes"
echo "Strata: $STRATA"
echo

# "MiB seconds" of one command, its output to /dev/null.
measure() {
  /usr/bin/time -o "$work/time" -f '%M %e' "$@" >/dev/null 2>&1 || true
  # (A status other than 0 is told on a line of its own before the figures.)
  awk 'END { printf "%8.1f MiB %8.2f s", $1 / 1024, $2 }' "$work/time"
}
# The peak memory of one command in KiB.
peak() {
  /usr/bin/time -o "$work/time" -f '%M' "$@" >/dev/null 2>&1 || true
  tail -n 1 "$work/time"
}
row() {
  local what=$1
  shift
  printf '| %-44s | %s |\n' "$what" "$(measure "$@")"
}

echo "| Command ($lines lines) | Peak memory, time |"
echo "|---|---|"
row "list" "$STRATA" list --color=never "$program"
row "list --html" "$STRATA" list --html "$program"
row "print -o -" "$STRATA" print -o - "$program"
row "print -o x.pdf" "$STRATA" print -o "$work/x.pdf" "$program"
row "clean --check" "$STRATA" clean --check "$program"
row "clean --diff, two lines changed" "$STRATA" clean --diff "$work/SMALL.BAS"
row "clean --diff, every indented line changed" "$STRATA" clean --diff "$program"
row "clean - < program (standard input)" sh -c "'$STRATA' clean - <'$program'"
row "list - < program (standard input)" sh -c "'$STRATA' list - <'$program'"
echo

# The name index: a million labels, and the same lines without them.
awk 'BEGIN { for (i = 0; i < 1000000; i++) printf "L%07d:\r\n", i }' >"$work/LABELS.BAS"
awk 'BEGIN { for (i = 0; i < 1000000; i++) printf "X%07d=\r\n", i }' >"$work/PLAIN.BAS"
with=$(peak "$STRATA" print -o /dev/null "$work/LABELS.BAS")
without=$(peak "$STRATA" print -o /dev/null "$work/PLAIN.BAS")
awk -v a="$with" -v b="$without" 'BEGIN {
  printf "Name index: %.1f bytes per label, 9 of them its name (print over 1,000,000 labels: %.1f MiB, over the same lines without: %.1f MiB)\n",
    (a - b) * 1024 / 1000000, a / 1024, b / 1024 }'

# 100,000 labels in the generated program (spread evenly, in random order
# of their names), against the same program with a plain statement in each
# label's place.
awk -v every=$((lines / 100000 > 0 ? lines / 100000 : 1)) 'BEGIN { seed = 7 }
  { print }
  NR % every == 0 && n < 100000 { seed = (seed * 16807) % 2147483647; printf "Name%d:\r\n", seed; ++n }' \
  "$program" >"$work/NAMED.BAS"
sed 's/^Name\([0-9]*\):\r$/N\1 = 1\r/' "$work/NAMED.BAS" >"$work/UNNAMED.BAS"
hyperfine -N -w 1 -r 5 --export-json "$work/labels.json" \
  "$STRATA print -o /dev/null $work/NAMED.BAS" "$STRATA print -o /dev/null $work/UNNAMED.BAS" \
  >/dev/null
awk -v labels="$(grep -c '^Name[0-9]*:' "$work/NAMED.BAS")" '
  /"mean"/ { gsub(/[^0-9.e-]/, "", $2); mean[n++] = $2 }
  END { printf "Print with %d labels: %.0f ms, without: %.0f ms (+%.0f %%)\n",
          labels, mean[0] * 1000, mean[1] * 1000, (mean[0] / mean[1] - 1) * 100 }' \
  "$work/labels.json"

# Many files: 20,000 small programs cleaned in one command, and the same
# lines in one file, in $TMPDIR and, where there is one, on a tmpfs
# (/dev/shm), where no sync waits for a disk. Each is the median of three
# runs; every run after the first replaces the copies of the one before.
many_files() {
  local where=$1 dir
  dir=$(mktemp -d "$where/strata-many-XXXXXX")
  mkdir "$dir/many"
  (cd "$dir/many" && awk 'BEGIN { for (i = 0; i < 20000; i++) {
    f = sprintf("p%05d.bas", i)
    printf "FOR I = 1 TO 3\r\nIF I THEN PRINT I\r\nNEXT I\r\n" > f; close(f) } }')
  cat "$dir/many"/*.bas >"$dir/ONE.BAS"
  local many=() one=() start
  for _ in 1 2 3; do
    start=$(date +%s%N)
    (cd "$dir/many" && "$STRATA" clean ./*.bas)
    many+=($(($(date +%s%N) - start)))
    start=$(date +%s%N)
    "$STRATA" clean "$dir/ONE.BAS"
    one+=($(($(date +%s%N) - start)))
  done
  rm -rf "$dir"
  printf '%s\n' "${many[@]}" | sort -n | sed -n 2p >"$work/many"
  printf '%s\n' "${one[@]}" | sort -n | sed -n 2p >"$work/one"
  awk -v where="$where" -v many="$(cat "$work/many")" -v one="$(cat "$work/one")" 'BEGIN {
    printf "strata clean *.bas over 20,000 files in %s: %.2f s; the same lines in one file: %.3f s\n",
      where, many / 1e9, one / 1e9 }'
}
many_files "${TMPDIR:-/tmp}"
if [ "$(stat -f -c %T /dev/shm 2>/dev/null)" = tmpfs ] && [ -w /dev/shm ]; then
  many_files /dev/shm
fi
