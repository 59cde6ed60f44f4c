#!/usr/bin/env bash
# Start-up time (process start to main window mapped) and peak resident
# memory of silbenwerker and of Debian's kanatest, under one Xvfb, in one run.
#   bench/compare/compare.sh [SILBENWERKER-BIN] [RUNS]
# Installs kanatest when it is missing (needs root or sudo).
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
BIN=${1:-$HERE/../../build/src/app/silbenwerker}
RUNS=${2:-5}
if ! command -v kanatest >/dev/null; then
    sudo=(); [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    "${sudo[@]}" apt-get install -y -qq kanatest >/dev/null
fi
WORK=$(mktemp -d)
source "$HERE/../../tests/realwindow/xvfb_lib.sh"
trap 'stop_all; rm -rf "$WORK"' EXIT
start_xvfb 1280x1024

# measure NAME-REGEX CMD...: prints "milliseconds peak-kB" of one run.
measure() {
    local name=$1; shift
    rm -rf "$WORK/home" && mkdir -p "$WORK/home"
    local t0 t1 pid peak
    t0=$(date +%s%N)
    HOME="$WORK/home" XDG_CONFIG_HOME="$WORK/home/.config" XDG_DATA_HOME="$WORK/home/.local/share" \
        SILBENWERKER_MACHINE_DIR="$WORK/machine" SDL_AUDIODRIVER=dummy "$@" >/dev/null 2>&1 &
    pid=$!
    for _ in $(seq 400); do
        xdotool search --onlyvisible --name "$name" >/dev/null 2>&1 && break
        sleep 0.005
    done
    t1=$(date +%s%N)
    sleep 0.5
    peak=$(awk '/VmHWM/{print $2}' "/proc/$pid/status")
    kill "$pid"; wait "$pid" 2>/dev/null || true
    echo "$(( (t1 - t0) / 1000000 )) $peak"
}
median() { sort -n | awk '{a[NR]=$1} END{print a[int((NR+1)/2)]}'; }

declare -A ms kb
for prog in silbenwerker kanatest; do
    : > "$WORK/$prog"
    for _ in $(seq "$RUNS"); do
        if [ "$prog" = silbenwerker ]; then measure "Dr.Quendel" "$BIN"; else measure "^Kanatest" kanatest; fi >> "$WORK/$prog"
    done
    ms[$prog]=$(awk '{print $1}' "$WORK/$prog" | median)
    kb[$prog]=$(awk '{print $2}' "$WORK/$prog" | median)
done
printf '%-13s %10s %14s\n' program "start (ms)" "peak RSS (kB)"
for prog in silbenwerker kanatest; do
    printf '%-13s %10s %14s\n' "$prog" "${ms[$prog]}" "${kb[$prog]}"
done
awk -v a="${ms[silbenwerker]}" -v b="${ms[kanatest]}" -v c="${kb[silbenwerker]}" -v d="${kb[kanatest]}" \
    'BEGIN{printf "ratio silbenwerker/kanatest: start %.2f, memory %.2f\n", a/b, c/d}'
