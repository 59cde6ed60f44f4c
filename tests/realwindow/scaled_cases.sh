#!/usr/bin/env bash
# The real program on scaled screens: scaled_cases.sh BIN SHOTS CASE, CASE
# being SCREEN-xftDPI or SCREEN-qtFACTOR. The window keeps its design size
# in window pixels at the scale chosen; the stored position stays in them.
BIN=$1
SHOTS=$2
CASE=$3
WORK=$(mktemp -d)
source "$(dirname "$0")/xvfb_lib.sh"
trap 'stop_all; rm -rf "$WORK"' EXIT
mkdir -p "$SHOTS"
INI="$WORK/config/Quillmere.ini"

screen=${CASE%%-*}
desktop=${CASE#*-}
# Expected: the scale, the client size and the corner in device pixels.
case "$CASE" in
1920x1080-xft120)   expect="1.25 1206x769 40,40" ;;
1920x1080-xft144)   expect="1.5 1448x923 48,48" ;;
1920x1080-xft192)   expect="1.75 1689x1076 56,56" ;;   # 2 leaves 960x540
1920x1080-qt2)      expect="1.75 1689x1076 56,56" ;;
2560x1440-xft192)   expect="2 1930x1230 64,64" ;;
1366x768-xft120)    expect="1 965x615 32,32" ;;        # 614 high at 1.25
1280x600-xft120)    expect="netbook" ;;            # back to 1 for the netbook layout
1023x768-xft120)    expect="message" ;;
*) fail "unknown case $CASE" ;;
esac

start_xvfb "$screen"
unset QT_SCALE_FACTOR
case "$desktop" in
xft*) set_xft_dpi "${desktop#xft}" ;;
qt*) export QT_SCALE_FACTOR=${desktop#qt} ;;
esac
start_app

if [ "$expect" = message ]; then
    id=$(wait_window "^ Silbenwerker  Fehler$") || fail "no screen-size message"
    xdotool search --onlyvisible --name "Dr.Quendel" >/dev/null 2>&1 && fail "main window shown"
    xdotool key --window "$id" Return 2>/dev/null || true
    kill "$APP_PID" 2>/dev/null || true
    wait "$APP_PID" 2>/dev/null || true
    APP_PID=""
    [ -f "$INI" ] && fail "settings written"
    echo "1 passed, 0 failed"
    exit 0
fi

if [ "$expect" = netbook ]; then
    id=$(wait_window "Netbook Mode") || fail "no netbook window"
    read -r x y w h < <(geometry "$id")
    [ "$x $y ${w}x$h" = "0 0 $screen" ] || fail "geometry $x $y ${w}x$h"
    sleep 0.4
    screenshot "$SHOTS/scaled-$CASE.png"
    echo "1 passed, 0 failed"
    exit 0
fi

read -r scale size corner <<<"$expect"
id=$(wait_window "Dr.Quendel") || fail "no window"
read -r x y w h < <(geometry "$id")
[ "${w}x$h" = "$size" ] || fail "size ${w}x$h at $CASE, not $size (scale $scale)"
[ "$x,$y" = "$corner" ] || fail "corner $x,$y, not $corner"
sleep 0.4
screenshot "$SHOTS/scaled-$CASE.png"
xdotool windowfocus --sync "$id" 2>/dev/null || true
xdotool key alt+F4
wait_until ended || fail "program still running after Alt+F4"
APP_PID=""
grep -q '^Win.Left=32$' "$INI" || fail "stored $(grep '^Win' "$INI" | tr '\n' ' ')"
grep -q '^Win.Top=32$' "$INI" || fail "stored $(grep '^Win' "$INI" | tr '\n' ' ')"
echo "1 passed, 0 failed"
