#!/usr/bin/env bash
# Prints every program to a PDF with two builds of strata and says whether
# a reader sees the same PDF, though its bytes may differ: the text
# (pdftotext plain and -layout), every word's box (pdftotext -bbox), the
# fonts (pdffonts), the page count and size, and every page as pdftoppm
# renders it at 100 dpi (compared by checksum).
#
#   bench/pdf-differential.sh OLD NEW [PROGRAM ...]
#
# Without programs: the corpus (../shared/corpus or $STRATA_CORPUS_DIR) and
# bench/make-program.sh 50000 and 700. Four programs at a time. Exits 0 when
# nothing differs; otherwise names the programs that differ and keeps what
# was compared for a look.
set -euo pipefail

if [ $# -lt 2 ]; then
  echo "usage: $0 OLD NEW [PROGRAM ...]" >&2
  exit 2
fi
old=$(realpath "$1")
new=$(realpath "$2")
shift 2
here=$(cd "$(dirname "$0")" && pwd)
"$here/../scripts/ensure-packages" poppler-utils

work=$(mktemp -d "${TMPDIR:-/tmp}/strata-pdf-differential-XXXXXX")
programs=()
if [ $# -gt 0 ]; then
  for p in "$@"; do programs+=("$(realpath "$p")"); done
else
  corpus=${STRATA_CORPUS_DIR:-$here/../../shared/corpus}
  [ -d "$corpus" ] || { echo "$0: no corpus at $corpus" >&2; exit 2; }
  while IFS= read -r -d '' file; do programs+=("$file"); done \
    < <(find "$corpus" -type f -iname '*.bas' -print0 | sort -z)
  "$here/make-program.sh" 50000 > "$work/G50000.BAS"
  "$here/make-program.sh" 700 > "$work/G700.BAS"
  programs+=("$work/G50000.BAS" "$work/G700.BAS")
fi

# What a reader sees of one PDF, as text.
seen() {
  local pdf=$1 pages from to
  pdftotext "$pdf" - | md5sum
  pdftotext -layout "$pdf" - | md5sum
  pdftotext -bbox "$pdf" - | grep -v -e '<meta' -e '<title' | md5sum
  pdffonts "$pdf"
  pdfinfo "$pdf" | grep -e '^Pages:' -e '^Page size:'
  pages=$(pdfinfo "$pdf" | awk '/^Pages:/ { print $2 }')
  mkdir -p "$pdf.pages"
  for ((from = 1; from <= pages; from += 50)); do
    to=$((from + 49 < pages ? from + 49 : pages))
    pdftoppm -r 100 -f "$from" -l "$to" "$pdf" "$pdf.pages/p"
    (cd "$pdf.pages" && md5sum -- *.ppm && rm -f -- *.ppm)
  done
  rmdir "$pdf.pages"
}

# Prints program $1 with both builds into folder $2 and compares.
compare() {
  local program=$1 dir=$2 side strata
  mkdir -p "$dir"
  for side in old new; do
    strata=$old
    [ $side = new ] && strata=$new
    (cd "$dir" && SOURCE_DATE_EPOCH=1700000000 TZ=UTC "$strata" print -o "$side.pdf" "$program" \
      > "$side.out" 2>&1; echo "status $?" >> "$side.out")
    if [ -f "$dir/$side.pdf" ]; then seen "$dir/$side.pdf" >> "$dir/$side.out" 2>&1; fi
  done
  if cmp -s "$dir/old.out" "$dir/new.out"; then
    rm -rf "$dir"
  else
    echo "DIFFERENT: $program (in $dir)"
  fi
}
export -f seen compare
export old new

for i in "${!programs[@]}"; do printf '%s\0%s\0' "${programs[$i]}" "$work/$i"; done |
  xargs -0 -n 2 -P 4 bash -c 'compare "$0" "$1"' > "$work/report"

if [ -s "$work/report" ]; then
  cat "$work/report" >&2
  echo "DIFFERENT: $(wc -l < "$work/report") of ${#programs[@]} programs; kept in $work" >&2
  exit 1
fi
rm -rf "$work"
echo "same: ${#programs[@]} programs"
