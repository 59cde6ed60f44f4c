#!/usr/bin/env bash
# Real-window cases of start-up and shutdown: window_cases.sh BIN SHOTS CASE
BIN=$1
SHOTS=$2
CASE=$3
WORK=$(mktemp -d)
source "$(dirname "$0")/xvfb_lib.sh"
trap 'stop_all; rm -rf "$WORK"' EXIT
mkdir -p "$SHOTS"
INI="$WORK/config/Quillmere.ini"
CAPTION=" Dr.Quendel's Silbenwerker (Hiragana/Katakana)$START_MARKER  v1.30"

# close_app ID: Alt+F4 on the focused window; waits for the program to end.
close_app() {
    xdotool windowfocus --sync "$1" 2>/dev/null || true
    xdotool key alt+F4
    wait_until ended || fail "program still running after Alt+F4"
    APP_PID=""
}

# colours_at X Y W H: how many colours the screen shows in that box.
colours_at() {
    import -window root -crop "${3}x${4}+${1}+${2}" +repage "$WORK/box.png" 2>/dev/null || { echo 0; return; }
    convert "$WORK/box.png" -format %k info: 2>/dev/null || echo 0
}

# wait_caption_icon: the caption strip's top shows the icon (more than its
# plain back colour and a letter's few), without a minimize and restore.
wait_caption_icon() {
    local cx cy cw ch side n=0
    read -r cx cy cw ch < <(layout --screen "$1" pCap) || fail "no place for the caption strip"
    side=$(( cw - 2 < 32 ? cw - 2 : 32 ))
    for _ in $(seq 200); do
        n=$(colours_at $((cx + 1)) "$cy" "$side" "$side")
        [ "$n" -gt 8 ] && return 0
        sleep 0.1
    done
    fail "no icon in the caption strip ($n colours at its top)"
}

case "$CASE" in
first-start)
    start_xvfb 1280x1024
    start_app
    id=$(wait_window "Silbenwerker") || fail "no window"
    read -r x y w h < <(geometry "$id")
    [ "$x $y $w $h" = "32 32 965 615" ] || fail "geometry $x $y $w $h"
    close_app "$id"
    [ -f "$INI" ] || fail "no settings file"
    for key in Win.Left Win.Top Set.System Set.Table Set.Romaji Set.Speech Set.NumOfQuest Info.Select; do
        grep -q "^$key=" "$INI" || fail "missing $key"
    done
    for i in $(seq -w 0 35); do
        grep -q "^Select\\\\Row.$i=" "$INI" || fail "missing Row.$i"
    done
    grep -q '^Win.Left=32$' "$INI" || fail "Win.Left"
    ;;
restore)
    mkdir -p "$WORK/config"
    {
        echo "[Silbenwerker]"
        echo "Info.Select=1"
        for i in $(seq -w 0 35); do
            v=0; [ $((10#$i % 4)) -ne 0 ] && v=1; [ "$i" = 35 ] && v=$(( 34 % 4 != 0 ))
            echo "Select\\Row.$i=$v"
        done
        echo "Set.NumOfQuest=250"
        echo "Set.Romaji=1"
        echo "Set.Speech=0"
        echo "Set.System=1"
        echo "Set.Table=1"
        echo "Win.Left=120"
        echo "Win.Top=80"
    } > "$INI"
    cp "$INI" "$WORK/before.ini"
    start_xvfb 1280x1024
    start_app
    id=$(wait_window "Silbenwerker") || fail "no window"
    read -r x y w h < <(geometry "$id")
    [ "$x $y" = "120 80" ] || fail "position $x,$y"
    sleep 0.3
    screenshot "$SHOTS/restored-katakana-t2-romaji.png"
    close_app "$id"
    diff -u "$WORK/before.ini" "$INI" || fail "settings not written back unchanged"
    ;;
netbook-1024x600|netbook-1280x600)
    size=${CASE#netbook-}
    start_xvfb "$size"
    start_app
    id=$(wait_window "Netbook Mode") || fail "no netbook window"
    title=$(xdotool getwindowname "$id")
    [ "$title" = "$CAPTION  -  Netbook Mode" ] || fail "caption '$title'"
    read -r x y w h < <(geometry "$id")
    [ "$x $y ${w}x$h" = "0 0 $size" ] || fail "geometry $x $y ${w}x$h"
    wait_caption_icon "$size"
    screenshot "$SHOTS/netbook-$size.png"
    close_app "$id"
    grep -q '^Win.Left=' "$INI" && fail "netbook mode wrote the window position"
    grep -q '^Set.Speech=1$' "$INI" || fail "settings not saved"
    ;;
too-small)
    start_xvfb 1023x768
    start_app
    id=$(wait_window "^ Silbenwerker  Fehler$") || fail "no screen-size message"
    xdotool search --onlyvisible --name "Dr.Quendel" >/dev/null 2>&1 && fail "main window shown"
    screenshot "$SHOTS/screen-too-small.png"
    xdotool windowfocus --sync "$id" 2>/dev/null || true
    xdotool key Return
    wait_until ended || fail "program did not end"
    APP_PID=""
    [ -f "$INI" ] && fail "settings written"
    ;;
*)
    fail "unknown case $CASE"
    ;;
esac
echo "1 passed, 0 failed"
