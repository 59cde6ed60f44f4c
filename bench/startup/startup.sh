#!/usr/bin/env bash
# Start-up time (process start to main window mapped) and peak resident
# memory of silbenwerker under Xvfb: startup.sh [BIN] [RUNS]
set -euo pipefail
BIN=${1:-$(dirname "$0")/../../build/src/app/silbenwerker}
RUNS=${2:-5}
WORK=$(mktemp -d)
source "$(dirname "$0")/../../tests/realwindow/xvfb_lib.sh"
trap 'stop_all; rm -rf "$WORK"' EXIT
start_xvfb 1280x1024
times=() peaks=()
for run in $(seq "$RUNS"); do
    rm -rf "$WORK/config"
    t0=$(date +%s%N)
    start_app
    wait_window "Dr.Quendel" >/dev/null
    t1=$(date +%s%N)
    sleep 0.5
    peak=$(awk '/VmHWM/{print $2}' "/proc/$APP_PID/status")
    kill "$APP_PID"; wait "$APP_PID" 2>/dev/null || true
    APP_PID=""
    times+=($(( (t1 - t0) / 1000000 )))
    peaks+=("$peak")
done
median() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END{print a[int((NR+1)/2)]}'; }
echo "start-up to window mapped: median $(median "${times[@]}") ms over $RUNS runs (${times[*]})"
echo "peak resident memory: median $(median "${peaks[@]}") kB (${peaks[*]})"
