#!/usr/bin/env bash
# Writes a large QuickBASIC program to standard output, the same one on
# every machine for a given line count: SUBs and FUNCTIONs with nested FOR,
# DO, WHILE, IF and SELECT CASE blocks, single-line IFs with ELSE, colon-
# joined statements, labels, remarks and apostrophe comments. Lines end in
# CR LF, as the DOS editor saved them.
#
#   bench/make-program.sh [LINES]      (default 50000; about 38 bytes a line)
set -euo pipefail
lines=${1:-50000}
case $lines in '' | *[!0-9]*)
  echo "usage: $0 [LINES]" >&2
  exit 2
  ;;
esac

exec awk -v total="$lines" '
# A Park-Miller generator in whole numbers below 2^53, so that every awk
# gives the same program.
function rnd(n) { seed = (seed * 16807) % 2147483647; return seed % n }
function pad(d) { return substr("                                        ", 1, 2 * d) }
function out(text) { printf "%s\r\n", pad(depth) text; ++written }
function var() { return vars[rnd(nvars) + 1] }
function num() { return rnd(1000) }
function expr(   k) {
  k = rnd(4)
  if (k == 0) return var() " + " num()
  if (k == 1) return var() " * " var() " - " num()
  if (k == 2) return "(" var() " MOD " (rnd(9) + 2) ") + " var()
  return var()
}
function cond() { return var() " " ops[rnd(nops) + 1] " " num() }
function push(closer) { closers[++depth] = closer }
function pop(   text) { text = closers[depth]; --depth; out(text) }
function simple(   k) {
  k = rnd(12)
  if (k == 0) out(var() " = " expr())
  else if (k == 1) out("PRINT \"Value of it:\"; " var() "; TAB(20); " var())
  else if (k == 2) out(var() " = " expr() ": " var() " = " expr() ": " var() " = " num())
  else if (k == 3) out("IF " cond() " THEN " var() " = " expr() " ELSE PRINT \"no\"; " var())
  else if (k == 4) out("IF " cond() " THEN GOSUB Label" rnd(labels + 1))
  else if (k == 5) out("'"'"' " words[rnd(nwords) + 1] " the " words[rnd(nwords) + 1] " of " var() " here")
  else if (k == 6) out(var() " = " expr() "   '"'"' " words[rnd(nwords) + 1] " it")
  else if (k == 7) out("REM " words[rnd(nwords) + 1] " " words[rnd(nwords) + 1] ": not a statement")
  else if (k == 8) out("CALL Proc" rnd(procs + 1) "(" var() ", Name$)")
  else if (k == 9) out("Name$ = LEFT$(Name$, " rnd(20) ") + CHR$(" (65 + rnd(26)) ")")
  else if (k == 10) out("LOCATE " (rnd(24) + 1) ", " (rnd(70) + 1) ": PRINT USING \"###.##\"; " var())
  else out("IF " cond() " AND " cond() " THEN " var() " = 0: " var() " = " num())
}
function open_block(   k) {
  k = rnd(6)
  if (k == 0) { out("FOR " var() " = 1 TO " num() " STEP " (rnd(3) + 1)); push("NEXT") }
  else if (k == 1) { out("DO WHILE " cond()); push("LOOP") }
  else if (k == 2) { out("WHILE " cond()); push("WEND") }
  else if (k == 3) { out("IF " cond() " THEN"); push("END IF") }
  else if (k == 4) { out("DO"); push("LOOP UNTIL " cond()) }
  else {
    out("SELECT CASE " var()); push("END SELECT")
  }
}
function body(budget,   k, inner, cases, c) {
  # Statements and nested blocks until the budget of lines is spent.
  while (budget > 0 && written < total - depth - 2) {
    k = rnd(10)
    if (k < 2 && depth < 7) {
      open_block()
      if (closers[depth] == "END SELECT") {
        cases = rnd(3) + 1
        for (c = 0; c < cases && written < total - depth - 3; ++c) {
          --depth; out("CASE " num() " TO " (num() + 1000)); ++depth
          simple()
        }
        --depth; out("CASE ELSE"); ++depth
        simple()
        pop()
        budget -= cases * 2 + 4
      } else {
        inner = rnd(8) + 1
        body(inner)
        if (closers[depth] == "END IF" && rnd(3) == 0 && written < total - depth - 3) {
          --depth; out("ELSE"); ++depth
          simple()
        }
        pop()
        budget -= inner + 2
      }
    } else {
      simple()
      --budget
    }
  }
}
BEGIN {
  seed = 20261221
  nvars = split("Count% Total& Index% Row% Column% Score! Delta# Limit% Key% Speed!", vars, " ")
  nops = split("= <> < > <= >=", ops, " ")
  nwords = split("count total check clear print reset move draw score loop value", words, " ")
  procs = 0; labels = 0; written = 0; depth = 0
  out("'"'"' Generated QuickBASIC program for timing Strata")
  out("DECLARE SUB Proc0 (N AS INTEGER, Name$)")
  out("DEFINT A-Z")
  while (written < total - 8) {
    if (procs % 3 == 2) {
      out("FUNCTION Proc" procs " (N AS INTEGER, Name$)")
      ++depth; body(300); --depth
      out("  Proc" procs " = N")
      out("END FUNCTION")
    } else {
      out("SUB Proc" procs " (N AS INTEGER, Name$)")
      ++depth
      out("DIM Buffer(100) AS INTEGER")
      --depth
      out("Label" labels ":")
      ++labels
      ++depth; body(300); --depth
      out("END SUB")
    }
    ++procs
  }
  while (written < total) out("'"'"' end of program")
}'
