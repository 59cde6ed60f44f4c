#!/usr/bin/env bash
# What a screen reader reads during a dictation drill, through AT-SPI: the
# test's own session bus and accessibility bus, the program on its own
# display with Qt's bridge on, and screen_reader.py reading the panel, the
# hint line and the counters while it answers once wrong, once right.
BIN=$1
SHOTS=$2
WORK=$(mktemp -d)
source "$(dirname "$0")/xvfb_lib.sh"
BUS_PID="" LAUNCHER_PID=""
stop_buses() {
    # The launcher's own bus and the registry end with it.
    [ -n "$LAUNCHER_PID" ] && kill "$LAUNCHER_PID" 2>/dev/null && wait "$LAUNCHER_PID" 2>/dev/null
    [ -n "$BUS_PID" ] && kill "$BUS_PID" 2>/dev/null && wait "$BUS_PID" 2>/dev/null
    return 0
}
trap 'stop_all; stop_buses; rm -rf "$WORK"' EXIT

export HOME="$WORK/home" XDG_RUNTIME_DIR="$WORK/run" XDG_CACHE_HOME="$WORK/cache"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
unset AT_SPI_BUS_ADDRESS DBUS_SESSION_BUS_ADDRESS
drill_setup
start_xvfb 1280x1024

: > "$WORK/bus"
dbus-daemon --session --nofork --nopidfile --print-address=3 3>"$WORK/bus" 2>"$WORK/bus.log" &
BUS_PID=$!
wait_until test -s "$WORK/bus" || fail "no session bus"
export DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$WORK/bus")
/usr/libexec/at-spi-bus-launcher --launch-immediately --a11y=1 >"$WORK/launcher.log" 2>&1 &
LAUNCHER_PID=$!
a11y_bus() {
    dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null 2>&1
}
wait_until a11y_bus || fail "no accessibility bus: $(cat "$WORK/launcher.log")"

QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 start_app --hoeren --tippen
id=$(wait_window "Silbenwerker") || fail "window did not appear"
/usr/bin/python3 "$(dirname "$0")/screen_reader.py" "$id" "$START_X" "$START_Y" "$WAIT_LIMIT" ||
    { screenshot "$SHOTS/screen-reader-failed.png"; fail "the screen reader did not read what it should"; }
echo "1 passed, 0 failed"
