#!/usr/bin/env bash
# The real program under a window manager (openbox): wm_cases.sh BIN SHOTS CASE
BIN=$1
SHOTS=$2
CASE=$3
WORK=$(mktemp -d)
source "$(dirname "$0")/xvfb_lib.sh"
trap 'stop_all; rm -rf "$WORK"' EXIT
mkdir -p "$SHOTS"
INI="$WORK/config/Quillmere.ini"

# store_position LEFT TOP: a settings file that holds only the position.
store_position() {
    mkdir -p "$WORK/config"
    printf '[Silbenwerker]\nWin.Left=%s\nWin.Top=%s\n' "$1" "$2" > "$INI"
}

# wait_ended WHAT: the program has ended by itself after WHAT.
wait_ended() {
    wait_until ended || fail "program still running after $1"
    APP_PID=""
}

# click_title_button ID N: the Nth button from the right end of the title
# bar (1 close, 2 maximize, 3 minimize in openbox's default layout).
click_title_button() {
    local l r t b fx fy fw fh
    read -r l r t b < <(xprop -id "$1" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
    read -r fx fy fw fh < <(frame "$1")
    [ "$t" -gt 10 ] || fail "no title bar (frame extents $l $r $t $b)"
    xdotool mousemove $((fx + fw - r - t / 2 - 2 - (t - 4) * ($2 - 1))) $((fy + t / 2)) click 1
}
click_title_close() { click_title_button "$1" 1; }

# stored_position: prints "LEFT TOP" from the settings file.
stored_position() {
    echo "$(sed -n 's/^Win.Left=//p' "$INI") $(sed -n 's/^Win.Top=//p' "$INI")"
}

# wait_frame_at ID X Y: the frame's corner settles there.
wait_frame_at() {
    local fx fy fw fh
    frame_at() {
        read -r fx fy fw fh < <(frame "$1")
        [ "$fx $fy" = "$2 $3" ]
    }
    wait_until frame_at "$@" || fail "frame at $fx,$fy, not $2,$3"
}

# hidden ID: the window manager has the window minimized. shown ID: it is
# back on screen, out of that state and mapped again; a click on its title
# bar before it is mapped hits nothing.
hidden() { xprop -id "$1" _NET_WM_STATE | grep -q _NET_WM_STATE_HIDDEN; }
shown() { ! hidden "$1" && xwininfo -id "$1" | grep -q IsViewable; }

start_xvfb 1280x1024
[ "$CASE" = netbook ] && { stop_all; start_xvfb 1024x600; }
start_wm

case "$CASE" in
start-close)
    # The stored place is the frame's corner, and closing by the title bar
    # writes it back unchanged: no drift by the title bar's height.
    store_position 200 150
    for run in 1 2; do
        start_app
        id=$(wait_window "Dr.Quendel") || fail "no window"
        wait_frame_at "$id" 200 150
        read -r x y w h < <(geometry "$id")
        [ "$w $h" = "965 615" ] || fail "size $w x $h"
        actions=$(xprop -id "$id" _NET_WM_ALLOWED_ACTIONS)
        case "$actions" in *_NET_WM_ACTION_RESIZE*) fail "the window manager offers Resize: $actions" ;; esac
        case "$actions" in *_NET_WM_ACTION_CLOSE*) ;; *) fail "no Close: $actions" ;; esac
        [ "$run" = 1 ] && { sleep 0.3; screenshot "$SHOTS/openbox-normal.png"; }
        click_title_close "$id"
        wait_ended "the title bar's close button"
        [ "$(stored_position)" = "200 150" ] || fail "run $run stored $(stored_position)"
        grep -q '^Set.Speech=1$' "$INI" || fail "settings not saved"
    done
    ;;
minimize-restore)
    store_position 120 90
    start_app
    id=$(wait_window "Dr.Quendel") || fail "no window"
    wait_frame_at "$id" 120 90
    # The window manager takes its time on a busy machine: its state is
    # polled, not read once after the request.
    xdotool windowminimize "$id"
    wait_until hidden "$id" || fail "not minimized"
    xdotool windowactivate "$id" 2>/dev/null || true
    wait_until shown "$id" || fail "not restored"
    wait_frame_at "$id" 120 90
    # Closed while minimized (as from a task bar): the normal corner is stored.
    click_title_button "$id" 3
    wait_until hidden "$id" || fail "the title bar's button did not minimize"
    wmctrl -i -c "$id"
    wait_ended "closing the minimized window"
    [ "$(stored_position)" = "120 90" ] || fail "stored $(stored_position)"
    ;;
maximize-close)
    # A fixed border offers no maximize under openbox (it maximizes only what
    # may be resized): a double click on the title leaves the window as it
    # was, and closing stores the normal corner.
    store_position 200 150
    start_app
    id=$(wait_window "Dr.Quendel") || fail "no window"
    wait_frame_at "$id" 200 150
    case "$(xprop -id "$id" _NET_WM_ALLOWED_ACTIONS)" in *MAXIMIZE*) fail "maximize offered" ;; esac
    read -r fx fy fw fh < <(frame "$id")
    xdotool mousemove $((fx + 100)) $((fy + 8)) click --repeat 2 --delay 80 1
    click_title_button "$id" 2
    sleep 0.5
    xprop -id "$id" _NET_WM_STATE | grep -q MAXIMIZED && fail "maximized"
    read -r x y w h < <(geometry "$id")
    [ "$w $h" = "965 615" ] || fail "size after the double click $w x $h"
    wait_frame_at "$id" 200 150
    click_title_close "$id"
    wait_ended "the title bar's close button"
    [ "$(stored_position)" = "200 150" ] || fail "stored $(stored_position)"
    ;;
netbook)
    store_position 77 66
    close=$(centre --screen 1024x600 cClose) || fail "no place for the close button"
    start_app
    id=$(wait_window "Netbook Mode") || fail "no netbook window"
    read -r x y w h < <(geometry "$id")
    [ "$x $y ${w}x$h" = "0 0 1024x600" ] || fail "geometry $x $y ${w}x$h"
    extents=$(xprop -id "$id" _NET_FRAME_EXTENTS | sed 's/.*= //')
    [ "$extents" = "0, 0, 0, 0" ] || fail "a frame around the borderless layout: $extents"
    sleep 0.3
    screenshot "$SHOTS/openbox-netbook-1024x600.png"
    # The layout's own close button in the top right corner; the window
    # lies at 0,0, so its pixels are the screen's.
    read -r cx cy <<<"$close"
    xdotool mousemove "$cx" "$cy" click 1
    wait_ended "the close button"
    [ "$(stored_position)" = "77 66" ] || fail "the netbook layout changed the stored position"
    grep -q '^Set.Speech=1$' "$INI" || fail "settings not saved"
    ;;
*)
    fail "unknown case $CASE"
    ;;
esac
echo "1 passed, 0 failed"
