#!/usr/bin/env bash
# One start-up cut measured alone: two builds of silbenwerker started in
# alternating pairs (the first of a pair alternating too) under one Xvfb,
# each start a first start with fresh home, XDG and machine folders, watched
# by startwatch. Prints the medians of both and the median of the pair-by-pair
# ratios new / old, which stays fair on a loaded machine where the absolute
# figures drift.
#
#   bench/compare/ab.sh OLD-BUILD-DIR NEW-BUILD-DIR [PAIRS]     (PAIRS default 21)
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
OLD=$(cd "$1" && pwd)
NEW=$(cd "$2" && pwd)
PAIRS=${3:-21}
WATCH=$NEW/bench/compare/startwatch
for f in "$WATCH" "$OLD/src/app/silbenwerker" "$NEW/src/app/silbenwerker"; do
    [ -x "$f" ] || { echo "missing $f" >&2; exit 1; }
done
WORK=$(mktemp -d)
source "$HERE/../../tests/realwindow/xvfb_lib.sh"
source "$HERE/watch_lib.sh"
trap 'stop_all; rm -rf "$WORK"' EXIT
start_xvfb 1280x1024

start() {
    rm -rf "$WORK/fresh"
    watched_start "$WORK/fresh" "$WATCH" -- "$1/src/app/silbenwerker"
}

start "$OLD" >/dev/null || true
start "$NEW" >/dev/null || true
: > "$WORK/pairs"
for ((r = 0; r < PAIRS; r++)); do
    if ((r % 2)); then n=$(start "$NEW") || continue; o=$(start "$OLD") || continue
    else o=$(start "$OLD") || continue; n=$(start "$NEW") || continue; fi
    echo "$o $n" >> "$WORK/pairs"
done

c() { awk "{print $1}" "$WORK/pairs" | median; }
# A pair's line: old's "MAPPED PAINTED PEAK_KB LAST", then new's.
printf '%-6s %5s %10s %11s %9s %14s\n' build pairs "mapped ms" "painted ms" "last ms" "peak RSS kB"
printf '%-6s %5s %10s %11s %9s %14s\n' old "$(wc -l < "$WORK/pairs")" "$(c '$1')" "$(c '$2')" "$(c '$4')" "$(c '$3')"
printf '%-6s %5s %10s %11s %9s %14s\n' new "$(wc -l < "$WORK/pairs")" "$(c '$5')" "$(c '$6')" "$(c '$8')" "$(c '$7')"
printf 'new / old, median of the pairs: mapped %.2f, painted %.2f, last %.2f, peak RSS %+.1f MB\n' \
    "$(c '$5/$1')" "$(c '$6/$2')" "$(c '$8/$4')" "$(awk '{print ($7-$3)/1024}' "$WORK/pairs" | median)"
