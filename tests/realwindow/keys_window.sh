#!/usr/bin/env bash
# Real key presses (XTEST through xdotool) and message boxes of the real
# program: one help box per F1, whatever had the focus; every box centred
# over the main window, the drill start's second box too; and a picture of
# one chart row in the eight kana fonts of F2 to F9.
BIN=$1
SHOTS=$2
WORK=$(mktemp -d)
source "$(dirname "$0")/xvfb_lib.sh"
trap 'stop_all; rm -rf "$WORK"' EXIT
mkdir -p "$SHOTS"

start=$(centre ckStart) || fail "no place for ckStart"
read -r START_X START_Y <<<"$start"
# Row 1 of "Tabelle 1" (か to こ), with one pixel above.
row1=$(layout row1) || fail "no place for row 1"
read -r ROW_X ROW_Y ROW_W ROW_H <<<"$row1"
ROW_CROP="${ROW_W}x$((ROW_H + 1))+$ROW_X+$((ROW_Y - 1))"

boxes() { xdotool search --onlyvisible --name "$1" 2>/dev/null || true; }

# expect_centred BOX: the box's centre lies on the main window's (2 px slack).
expect_centred() {
    local bx by bw bh
    read -r bx by bw bh < <(geometry "$1")
    local dx=$(( (bx + bw / 2) - (wx + ww / 2) )) dy=$(( (by + bh / 2) - (wy + wh / 2) ))
    [ "${dx#-}" -le 2 ] && [ "${dy#-}" -le 2 ] || fail "box $bx,$by ${bw}x$bh is off the window's centre by $dx,$dy"
}

# close_box ID KEY: answers the box and waits until it is gone.
close_box() {
    xdotool windowfocus --sync "$1" 2>/dev/null || true
    xdotool key "$2"
    box_gone() { ! xwininfo -id "$1" 2>/dev/null | grep -q "IsViewable"; }
    wait_until box_gone "$1" || fail "box $1 did not close"
}

start_xvfb 1280x1024
start_app
id=$(wait_window "Dr.Quendel") || fail "no window"
sleep 0.5
read -r wx wy ww wh < <(geometry "$id")

# F1 twice: the main window with the focus on a control, then after the
# first box has closed (no focus widget left).
for press in 1 2; do
    xdotool windowfocus --sync "$id" 2>/dev/null || true
    xdotool key F1
    box=$(wait_window "^ HILFE:$") || fail "F1 $press: no help box"
    [ "$(boxes "^ HILFE:$" | wc -l)" -eq 1 ] || fail "F1 $press: more than one help box"
    expect_centred "$box"
    [ "$press" = 1 ] && screenshot "$SHOTS/help-box.png"
    close_box "$box" Return
    sleep 0.5
    [ -z "$(boxes "^ HILFE:$")" ] || fail "F1 $press: a second help box opened"
done

# Volume keys are no function keys: nothing opens, the window stays.
xdotool windowfocus --sync "$id" 2>/dev/null || true
xdotool key XF86AudioLowerVolume alt+XF86AudioMute
sleep 0.5
[ -z "$(boxes "^ HILFE:$")" ] || fail "a volume key opened the help box"
kill -0 "$APP_PID" 2>/dev/null || fail "a volume key closed the program"

# One row (か to こ, row 1 of "Tabelle 1") in each kana font, side by side.
row="$WORK/row"
for n in 2 3 4 5 6 7 8 9; do
    xdotool windowfocus --sync "$id" 2>/dev/null || true
    xdotool key "F$n"
    sleep 0.4
    import -window "$id" -crop "$ROW_CROP" +repage "$row-$n.png" 2>/dev/null || fail "no picture of F$n"
done
convert "$row"-[2-9].png -append "$SHOTS/kana-fonts-F2-F9.png" || fail "no font picture"
xdotool key F2

# The drill start asks twice (range hint, Romaji view); both boxes over the window.
xdotool mousemove --window "$id" "$START_X" "$START_Y" click 1
box=$(wait_window "^ HINWEIS:$") || fail "no range hint"
expect_centred "$box"
first=$box
close_box "$box" Escape
second_box() {
    box=$(boxes "^ HINWEIS:$" | grep -vx "$first" | head -n1 || true)
    [ -n "$box" ]
}
wait_until second_box || fail "no Romaji suggestion"
expect_centred "$box"
screenshot "$SHOTS/drill-start-second-box.png"
close_box "$box" Escape
kill -0 "$APP_PID" 2>/dev/null || fail "program ended"
echo "1 passed, 0 failed"
