# Helpers for tests that drive the real silbenwerker binary under Xvfb.
# Source it; needs BIN (the binary) and WORK (a scratch folder).
set -euo pipefail

XVFB_PID=""
APP_PID=""
# Root installs the control pack machine-wide and gets this caption marker.
START_MARKER=""
[ "$(id -u)" -eq 0 ] && START_MARKER=" ^"

# start_xvfb WIDTHxHEIGHT: starts a server on a free display, exports DISPLAY.
start_xvfb() {
    local size=$1 fdfile="$WORK/displayfd"
    : > "$fdfile"
    Xvfb -displayfd 3 -screen 0 "${size}x24" -dpi 96 -nolisten tcp -noreset 3>"$fdfile" >/dev/null 2>&1 &
    XVFB_PID=$!
    for _ in $(seq 100); do
        [ -s "$fdfile" ] && break
        sleep 0.05
    done
    export DISPLAY=":$(head -n1 "$fdfile")"
}

# start_app: runs the program with its settings in $WORK/config.
start_app() {
    export XDG_CONFIG_HOME="$WORK/config" XDG_DATA_HOME="$WORK/data" XDG_RUNTIME_DIR="$WORK/run"
    export SILBENWERKER_MACHINE_DIR="$WORK/machine"  # never the real machine registry
    mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR"
    chmod 700 "$XDG_RUNTIME_DIR"
    SDL_AUDIODRIVER=dummy "$BIN" "$@" >"$WORK/app.log" 2>&1 &
    APP_PID=$!
}

# wait_window NAME-REGEX: prints the id of the first mapped window matching.
wait_window() {
    local id=""
    for _ in $(seq 1000); do
        id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1 || true)
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.01
    done
    echo "no window matching '$1'" >&2
    return 1
}

# geometry ID: prints "X Y W H".
geometry() {
    xwininfo -id "$1" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4} /Width:/{w=$2} /Height:/{h=$2} END{print x, y, w, h}'
}

screenshot() {
    import -window root "$1" 2>/dev/null || true
}

stop_all() {
    [ -n "$APP_PID" ] && kill "$APP_PID" 2>/dev/null || true
    [ -n "$APP_PID" ] && wait "$APP_PID" 2>/dev/null || true
    [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
    APP_PID=""
    XVFB_PID=""
}

fail() {
    echo "FAIL: $*" >&2
    [ -f "$WORK/app.log" ] && sed 's/^/  app: /' "$WORK/app.log" >&2
    exit 1
}
