#!/usr/bin/env bash
# The real program on scaled screens: scaled_cases.sh BIN SHOTS CASE, CASE
# being SCREEN-xftDPI or SCREEN-qtFACTOR, then "-wm" for a window manager
# (openbox), then "-keep-L,T" for a stored position that fits and is to be
# stored back unchanged, or "-at-L,T" for one (from another scale) that the
# window may be pulled back from. The window keeps its design size in window
# pixels at the scale chosen and lies wholly on the screen with its frame.
BIN=$1
SHOTS=$2
CASE=$3
WORK=$(mktemp -d)
source "$(dirname "$0")/xvfb_lib.sh"
trap 'stop_all; rm -rf "$WORK"' EXIT
mkdir -p "$SHOTS"
INI="$WORK/config/Quillmere.ini"

# outer ID: prints "X Y W H" of the frame, or of the client without one.
outer() {
    if [ "$wm" = 1 ]; then frame "$1"; else geometry "$1"; fi
}

# wait_on_screen ID: the window with its frame settles wholly on the
# screen (a window manager frames it, the program may still pull it on).
on_screen() {
    local sw=${screen%x*} sh=${screen#*x}
    if [ "$wm" = 0 ] || xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | grep -q '='; then
        read -r fx fy fw fh < <(outer "$1")
        [ "$fx" -ge 0 ] && [ "$fy" -ge 0 ] && [ $((fx + fw)) -le "$sw" ] && [ $((fy + fh)) -le "$sh" ]
    else
        return 1
    fi
}
wait_on_screen() {
    wait_until on_screen "$1" || fail "window $fx,$fy ${fw}x$fh not wholly on the $screen screen"
}

# close_and_wait ID: Alt+F4, then the program has ended.
close_and_wait() {
    xdotool windowfocus --sync "$1" 2>/dev/null || true
    xdotool key alt+F4
    wait_until ended || fail "program still running after Alt+F4"
    APP_PID=""
}

# stored: prints "LEFT TOP" from the settings file.
stored() {
    echo "$(sed -n 's/^Win.Left=//p' "$INI") $(sed -n 's/^Win.Top=//p' "$INI")"
}

# Used at 1 and moved there by the user, then started at 2: the window
# stands wholly on the screen with its frame, its close button too.
if [ "$CASE" = moved-at-1-then-xft192 ]; then
    screen=1920x1080 wm=1
    start_xvfb "$screen"
    start_wm
    start_app
    id=$(wait_window "Dr.Quendel") || fail "no window"
    wait_on_screen "$id"
    wmctrl -i -r "$id" -e 0,302,202,-1,-1
    at_302() { read -r fx fy fw fh < <(frame "$id"); [ "$fx $fy" = "302 202" ]; }
    wait_until at_302 || fail "the window manager left the frame at $fx,$fy"
    close_and_wait "$id"
    [ "$(stored)" = "302 202" ] || fail "stored $(stored) at 1"
    set_xft_dpi 192
    start_app
    id=$(wait_window "Dr.Quendel") || fail "no window at 2"
    wait_on_screen "$id"
    read -r x y w h < <(geometry "$id")
    [ "${w}x$h" = 1448x923 ] || fail "size ${w}x$h at 2, not 1448x923"
    sleep 0.4
    screenshot "$SHOTS/scaled-$CASE.png"
    close_and_wait "$id"
    echo "1 passed, 0 failed"
    exit 0
fi

rest=$CASE
screen=${rest%%-*}; rest=${rest#*-}
desktop=${rest%%-*}; rest=${rest#"$desktop"}
wm=0
case "$rest" in -wm*) wm=1; rest=${rest#-wm} ;; esac
stored=""
keep=0
case "$rest" in
-keep-*) stored=${rest#-keep-}; keep=1 ;;
-at-*) stored=${rest#-at-} ;;
esac
# Expected: the scale, the client size in device pixels and the corner of
# the frame (the client's without a window manager); "-" leaves the corner
# to the fit. Then what is stored at the close.
case "$screen-$desktop" in
1920x1080-xft120)   expect="1.25 1206x769 40,40" ;;
1920x1080-xft144)   expect="1.5 1448x923 48,48" ;;
1920x1080-xft192)   expect="1.5 1448x923 48,48" ;;   # 1.75 is 1076 high: no room for a title bar
1920x1080-qt2)      expect="1.5 1448x923 48,48" ;;
1280x800-xft192)    expect="1 965x615 32,32" ;;        # 1.25 is 769 high: no room for a title bar
2560x1440-xft96)    expect="1 965x615 32,32" ;;
2560x1440-xft120)   expect="1.25 1206x769 40,40" ;;
2560x1440-xft144)   expect="1.5 1448x923 48,48" ;;
2560x1440-xft168)   expect="1.75 1689x1076 56,56" ;;
2560x1440-xft192)   expect="2 1930x1230 64,64" ;;
1366x768-xft120)    expect="1 965x615 32,32" ;;        # 614 high at 1.25
1280x600-xft120)    expect="netbook" ;;            # back to 1 for the netbook layout
1023x768-xft120)    expect="message" ;;
*) fail "unknown case $CASE" ;;
esac
store_back="32 32"
if [ -n "$stored" ]; then
    mkdir -p "$WORK/config"
    printf '[Silbenwerker]\nWin.Left=%s\nWin.Top=%s\n' "${stored%,*}" "${stored#*,}" > "$INI"
    store_back="${stored%,*} ${stored#*,}"
    [ "$expect" = message ] || [ "$expect" = netbook ] || expect="${expect% *} -"
fi

start_xvfb "$screen"
unset QT_SCALE_FACTOR
case "$desktop" in
xft*) set_xft_dpi "${desktop#xft}" ;;
qt*) export QT_SCALE_FACTOR=${desktop#qt} ;;
esac
[ "$wm" = 1 ] && start_wm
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
wait_on_screen "$id"
read -r x y w h < <(geometry "$id")
[ "${w}x$h" = "$size" ] || fail "size ${w}x$h at $CASE, not $size (scale $scale)"
read -r fx fy fw fh < <(outer "$id")
[ "$corner" = - ] || [ "$fx,$fy" = "$corner" ] || fail "corner $fx,$fy, not $corner"
sleep 0.4
screenshot "$SHOTS/scaled-$CASE.png"
xdotool windowfocus --sync "$id" 2>/dev/null || true
xdotool key alt+F4
wait_until ended || fail "program still running after Alt+F4"
APP_PID=""
now="$(sed -n 's/^Win.Left=//p' "$INI") $(sed -n 's/^Win.Top=//p' "$INI")"
if [ -n "$stored" ] && [ "$keep" = 0 ]; then
    # Where it stood, in window pixels (a device pixel either way).
    read -r nl nt <<<"$now"
    awk -v l="$nl" -v t="$nt" -v x="$fx" -v y="$fy" -v s="$scale" \
        'BEGIN { exit !((l * s - x) ^ 2 <= 1.01 && (t * s - y) ^ 2 <= 1.01) }' ||
        fail "stored $now, the frame stood at $fx,$fy (scale $scale)"
else
    [ "$now" = "$store_back" ] || fail "stored $now, not $store_back"
fi
echo "1 passed, 0 failed"
