#!/usr/bin/env bash
# docs/PERFORMANCE.md's side-by-side table in one command: compare.sh once on
# all cores and once on two (taskset), printed as Markdown with the date, the
# load before each run and the harness.
#
#   bench/compare/table.sh [BUILD-DIR] [RUNS]      (RUNS default 21)
#
# CORES names the two-core set (default 0,1). With 21 rounds each run takes
# about 3.5 minutes (every start is watched for its first second and 0.4 s
# more), the whole about 7 minutes.
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
BUILD=$(cd "${1:-$HERE/../../build}" && pwd)
RUNS=${2:-21}
CORES=${CORES:-0,1}
OUT=$(mktemp -d)
trap 'rm -rf "$OUT"' EXIT

load() { cut -d' ' -f1 /proc/loadavg; }
echo "Measuring on all $(nproc --all) cores (load $(load)), then on cores $CORES..." >&2
L1=$(load)
"$HERE/compare.sh" "$BUILD" "$RUNS" > "$OUT/all"
L2=$(load)
taskset -c "$CORES" "$HERE/compare.sh" "$BUILD" "$RUNS" > "$OUT/two"

peer=$(dpkg-query -W -f='kanatest ${Version}' kanatest 2>/dev/null || echo kanatest)
echo "$(date -u '+%Y-%m-%d %H:%M') UTC, $(nproc --all) cores ($(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //')),"
echo "\`bench/compare/compare.sh\`, $RUNS rounds, medians; load $L1 before the all-core run, $L2 before the two-core run (\`taskset -c $CORES\`)."
echo
echo "| cores | start | program | mapped | painted | last repaint in the first second | peak RSS |"
echo "|---|---|---|---|---|---|---|"
for set in all two; do
    label=$([ $set = all ] && echo all || echo 2)
    awk -v c="$label" -v peer="$peer" '
        $1 == "first" || $1 == "second" {
            if (NF != 7) next
            name = $2 == "bareqt" ? "bare Qt window" : ($2 == "kanatest" ? peer : $2)
            printf "| %s | %s | %s | %s ms | %s ms | %s ms | %.1f MB |\n", c, $1, name, $4, $5, $6, $7 / 1024
        }' "$OUT/$set"
done
echo
for set in all two; do
    label=$([ $set = all ] && echo "all cores" || echo "2 cores")
    grep 'silbenwerker /\|above' "$OUT/$set" | sed "s/^/- $label, /"
done
