#!/usr/bin/env bash
# Start-up of silbenwerker side by side with a bare Qt window of the same size
# (the floor Qt itself sets) and Debian's kanatest (the peer, when installed),
# under one Xvfb in one run. Every start is watched by startwatch: process
# start to MapNotify ("mapped"), to the end of the first burst of damage that
# leaves the window non-blank ("painted"), to the last repaint of the window
# in the first second ("last"), and the peak resident set after that second.
#
#   bench/compare/compare.sh [BUILD-DIR] [RUNS]      (RUNS default 21)
#
# After one warm-up start of each program, RUNS rounds start every program
# once, the order rotating from round to round so no program always goes
# first. Each start gets a clean environment. "first start": fresh home, XDG
# and machine folders every time; "second start": folders a previous start
# of the same program has left. Medians of each series.
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
BUILD=$(cd "${1:-$HERE/../../build}" && pwd)
RUNS=${2:-21}
WATCH=$BUILD/bench/compare/startwatch
for f in "$WATCH" "$BUILD/bench/compare/bench_bareqt" "$BUILD/src/app/silbenwerker"; do
    [ -x "$f" ] || { echo "missing $f (build first; startwatch needs libx11-dev and libxdamage-dev)" >&2; exit 1; }
done

WORK=$(mktemp -d)
source "$HERE/../../tests/realwindow/xvfb_lib.sh"
source "$HERE/watch_lib.sh"
trap 'stop_all; rm -rf "$WORK"' EXIT
start_xvfb 1280x1024

names=(silbenwerker bareqt)
declare -A cmd=([silbenwerker]="$BUILD/src/app/silbenwerker" [bareqt]="$BUILD/bench/compare/bench_bareqt")
declare -A opts=([silbenwerker]="" [bareqt]="-b")
if command -v kanatest >/dev/null; then
    names+=(kanatest)
    cmd[kanatest]=$(command -v kanatest)
    opts[kanatest]=""
fi

# start PROG DIR: one watched start with DIR as its home; prints the figures.
start() {
    # shellcheck disable=SC2086
    watched_start "$2" "$WATCH" ${opts[$1]} -- "${cmd[$1]}"
}

# Warm-up; its folders become the warm ones of the second series.
for p in "${names[@]}"; do
    start "$p" "$WORK/warm-$p" >/dev/null || true
done

n=${#names[@]}
for series in first second; do
    for p in "${names[@]}"; do : > "$WORK/$series-$p"; done
    for ((r = 0; r < RUNS; r++)); do
        for ((k = 0; k < n; k++)); do
            p=${names[(r + k) % n]}
            if [ "$series" = first ]; then
                rm -rf "$WORK/fresh" && start "$p" "$WORK/fresh" >> "$WORK/$series-$p" || true
            else
                start "$p" "$WORK/warm-$p" >> "$WORK/$series-$p" || true
            fi
        done
    done
done

col() { awk -v c="$2" '{print $c}' "$1" | median; }

printf '%-7s %-13s %5s %10s %11s %9s %14s\n' start program runs "mapped ms" "painted ms" "last ms" "peak RSS kB"
declare -A M P K L
for series in first second; do
    for p in "${names[@]}"; do
        f=$WORK/$series-$p
        M[$series-$p]=$(col "$f" 1); P[$series-$p]=$(col "$f" 2); K[$series-$p]=$(col "$f" 3)
        L[$series-$p]=$(col "$f" 4)
        printf '%-7s %-13s %5s %10s %11s %9s %14s\n' "$series" "$p" "$(wc -l < "$f")" \
            "${M[$series-$p]}" "${P[$series-$p]}" "${L[$series-$p]}" "${K[$series-$p]}"
    done
done
for series in first second; do
    awk -v s="$series" -v pm="${P[$series-silbenwerker]}" -v pb="${P[$series-bareqt]}" \
        -v km="${K[$series-silbenwerker]}" -v kb="${K[$series-bareqt]}" \
        'BEGIN{printf "%s start: silbenwerker above the bare Qt window: painted +%.1f ms, peak RSS +%.1f MB\n", s, pm-pb, (km-kb)/1024}'
    if [ -n "${cmd[kanatest]:-}" ]; then
        awk -v s="$series" -v pm="${P[$series-silbenwerker]}" -v pk="${P[$series-kanatest]}" \
            -v mm="${M[$series-silbenwerker]}" -v mk="${M[$series-kanatest]}" \
            -v lm="${L[$series-silbenwerker]}" -v lk="${L[$series-kanatest]}" \
            -v km="${K[$series-silbenwerker]}" -v kk="${K[$series-kanatest]}" \
            'BEGIN{printf "%s start: silbenwerker / kanatest: mapped %.2f x, painted %.2f x, last %.2f x, peak RSS %.2f x\n", s, mm/mk, pm/pk, lm/lk, km/kk}'
    fi
done
