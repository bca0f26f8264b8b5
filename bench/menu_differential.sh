#!/usr/bin/env bash
# Compares what two builds of the menu show, byte for byte: each transcript
# program (bench/menu_transcript, target strata_menu_transcript) runs the
# listing, print and both clean jobs, with and without keys typed during
# the listing, over every corpus program, a generated program and a program
# of awkward lines (control bytes, ESC pairs, lines longer than a row, lines
# that end in the last column), and the two transcripts must be the same.
#
#   bench/menu_differential.sh OLD_TRANSCRIPT NEW_TRANSCRIPT
set -euo pipefail
old=${1:?usage: $0 OLD_TRANSCRIPT NEW_TRANSCRIPT}
new=${2:?usage: $0 OLD_TRANSCRIPT NEW_TRANSCRIPT}
here=$(cd "$(dirname "$0")" && pwd)
corpus=${STRATA_CORPUS_DIR:-$here/../../shared/corpus}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$here/make-program.sh" 3000 >"$work/GEN.BAS"
# Lines of every length from 40 to 100 behind a growing nesting, keywords
# near the last column, and the bytes that act on the screen.
{
  printf 'SUB Edges\r\n'
  for depth in 1 2 3; do
    printf 'FOR i%d = 1 TO 2\r\n' "$depth"
  done
  for n in $(seq 40 100); do
    printf 'IF x THEN PRINT "%s": y = %d\r\n' "$(printf '%*s' $((n - 30)) '' | tr ' ' 'a')" "$n"
    printf 'PRINT "%s" AND NOT z\r\n' "$(printf '%*s' $((n - 20)) '' | tr ' ' 'b')"
  done
  printf 'PRINT "tab\there": a = 1\r\n'
  printf 'PRINT "bell\a form\f vt\v"\r\n'
  printf 'PRINT "moves \034\035\036\037 done"\r\n'
  printf 'PRINT "\033Ebold\033F plain \033\033E \033"\r\n'
  printf 'PRINT "end in esc\033"\r\n'
  printf "' comment \033E with codes\033F and \001\002\003\r\n"
  printf 'PRINT "high \200\201\260\261\262\333\376\377"\r\n'
  printf 'label%d:\r\n' 1 2 3
  printf 'x = 1: y = 2: IF x THEN GOSUB label1 ELSE GOTO label2\r\n'
  for depth in 1 2 3; do
    printf 'NEXT\r\n'
  done
  printf 'END SUB\r\n'
  printf 'FUNCTION F%d\r\nF%d = 1\r\nEND FUNCTION\r\n' 1 1 2 2
} >"$work/EDGES.BAS"

files=("$work/GEN.BAS" "$work/EDGES.BAS")
while IFS= read -r -d '' f; do files+=("$f"); done < <(find "$corpus" -type f -iname '*.bas' -print0 | sort -z)

"$old" "${files[@]}" >"$work/old.txt"
"$new" "${files[@]}" >"$work/new.txt"
if cmp -s "$work/old.txt" "$work/new.txt"; then
  echo "same: $(grep -c '^== ' "$work/new.txt") jobs over ${#files[@]} programs, $(wc -c <"$work/new.txt") bytes"
else
  echo "DIFFERENT: first difference near line $(cmp "$work/old.txt" "$work/new.txt" | sed 's/.*line //')"
  if [[ -n ${KEEP:-} ]]; then cp "$work/old.txt" "$work/new.txt" "$KEEP"/; fi
  exit 1
fi
