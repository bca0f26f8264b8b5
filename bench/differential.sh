#!/usr/bin/env bash
# Runs two builds of strata over the same programs and says whether every
# output is the same, byte for byte: standard output, standard error and
# exit status of every job, the files the jobs write (NAME.NEW, -o, the
# formatted file) and the text of the PDF.
#
#   bench/differential.sh OLD NEW [RANDOM]
#
# The programs are the corpus (../shared/corpus or $STRATA_CORPUS_DIR), two
# programs of bench/make-program.sh, UTF-8 forms of up to 12 corpus
# programs and RANDOM (default 200) programs made of corpus lines picked,
# joined with colons and cut at random, the same ones on every run; the
# jobs read them as files and from standard input. Exits 0 when nothing
# differs; otherwise lists what differs and keeps the outputs for a look
# (STRATA_DIFFERENTIAL_KEEP=1 keeps them always).
set -euo pipefail

if [ $# -lt 2 ]; then
  echo "usage: $0 OLD NEW [RANDOM]" >&2
  exit 2
fi
old=$(realpath "$1")
new=$(realpath "$2")
random=${3:-200}
here=$(cd "$(dirname "$0")" && pwd)
corpus=${STRATA_CORPUS_DIR:-$here/../../shared/corpus}
[ -d "$corpus" ] || { echo "$0: no corpus at $corpus" >&2; exit 2; }
command -v pdftotext >/dev/null || { echo "$0: pdftotext (poppler-utils) is needed" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/strata-differential-XXXXXX")
keep=${STRATA_DIFFERENTIAL_KEEP:-0}
trap '[ $keep = 1 ] || rm -rf "$work"' EXIT

# The programs, under short names of their own.
programs=$work/programs
mkdir -p "$programs"
n=0
while IFS= read -r -d '' file; do
  n=$((n + 1))
  cp "$file" "$programs/C$n.BAS"
done < <(find "$corpus" -type f -iname '*.bas' -print0 | sort -z)
# UTF-8 forms of the corpus programs that use bytes above 127, so that the
# jobs' reading of UTF-8 (from a file and from standard input) is compared too.
u=0
for file in "$programs"/C*.BAS; do
  if LC_ALL=C grep -q '[^ -~[:cntrl:]]' "$file" && [ $u -lt 12 ]; then
    u=$((u + 1))
    tr -d '\032' < "$file" | iconv -f CP437 -t UTF-8 > "$programs/U$u.BAS"
  fi
done
"$here/make-program.sh" 50000 > "$programs/G50000.BAS"
"$here/make-program.sh" 700 > "$programs/G700.BAS"
find "$corpus" -type f -iname '*.bas' -print0 | sort -z | xargs -0 cat |
  tr -d '\032' | awk -v count="$random" -v dir="$programs" '
  function rnd(n) { seed = (seed * 16807) % 2147483647; return seed % n }
  { line[NR] = $0 }
  END {
    seed = 12345
    for (p = 1; p <= count; p++) {
      out = dir "/R" p ".BAS"
      lines = 20 + rnd(300)
      for (i = 0; i < lines; i++) {
        text = line[rnd(NR) + 1]
        k = rnd(10)
        if (k == 0) text = text ":" line[rnd(NR) + 1]
        else if (k == 1 && length(text) > 2) text = substr(text, 1, rnd(length(text)))
        else if (k == 2) text = toupper(text)
        else if (k == 3) text = tolower(text)
        printf "%s\r\n", text > out
      }
      close(out)
    }
  }'

# Runs one job, keeping its status, standard output and standard error;
# its standard input is $input (nothing unless set).
input=/dev/null
job() {
  local name=$1
  shift
  local status=0
  "$@" > "$out/$name.out" 2> "$out/$name.err" < "$input" || status=$?
  echo "$status" > "$out/$name.status"
}

run_all() {
  local strata=$1
  out=$2
  local dir=$work/run
  rm -rf "$dir"
  cp -r "$programs" "$dir"
  mkdir -p "$out"
  cd "$dir"
  export SOURCE_DATE_EPOCH=1700000000 TZ=UTC LC_ALL=C.UTF-8
  unset STRATA_PRINTER
  for f in *.BAS; do
    b=${f%.BAS}
    job "$b.list" "$strata" list "$f"
    job "$b.html" "$strata" list --html "$f"
    job "$b.print" "$strata" print "$f"
    job "$b.pdf" "$strata" print -o "$b.pdf" "$f"
    if [ -f "$b.pdf" ]; then
      pdftotext -layout "$b.pdf" "$out/$b.pdf.txt" 2> /dev/null || echo "unreadable" > "$out/$b.pdf.txt"
      rm -f "$b.pdf"
    fi
    job "$b.stdout" "$strata" clean --stdout "$f"
    job "$b.comments-stdout" "$strata" clean --comments --stdout "$f"
    input=$f job "$b.stdin" "$strata" clean --stdout -
    input=$f job "$b.stdin-list" "$strata" list -
    job "$b.check" "$strata" clean --check "$f"
    job "$b.diff" "$strata" clean --diff "$f"
    job "$b.new" "$strata" clean "$f"
    [ -f "$b.NEW" ] && mv "$b.NEW" "$out/$b.NEW"
    job "$b.comments-new" "$strata" clean --comments -o "$b.cnew" "$f"
    [ -f "$b.cnew" ] && mv "$b.cnew" "$out/$b.cnew"
    job "$b.format-diff" "$strata" format --diff "$f"
    cp "$f" "$b.fmt.bas"
    job "$b.format" "$strata" format "$b.fmt.bas"
    mv "$b.fmt.bas" "$out/$b.fmt.bas"
  done
  # Many files in one command, as a script would run them.
  job "all.print" "$strata" print C*.BAS
  job "all.stdout" "$strata" clean --stdout C*.BAS R1*.BAS
  job "all.check" "$strata" clean --check C*.BAS R*.BAS
  job "missing" "$strata" clean --stdout NOSUCH.BAS
  cd "$work"
}

(run_all "$old" "$work/old")
(run_all "$new" "$work/new")

count=$(find "$work/old" -type f | wc -l)
if diff -rq "$work/old" "$work/new" > "$work/differences"; then
  echo "same: $count outputs over $(ls "$programs" | wc -l) programs"
else
  keep=1
  echo "DIFFERENT ($(wc -l < "$work/differences") of $count outputs); kept in $work:" >&2
  head -20 "$work/differences" >&2
  exit 1
fi
