#!/usr/bin/env bash
# The writing drill with real mouse drags: only row 10 is on, so every
# question asks ん (entry 83). ん drawn along its own strokes and sent by the
# pause is right; く drawn and sent with Enter is wrong and read as く. Each
# answer leaves ん's stroke order on the panel; the record keeps the drill's
# mode and what was recognised.
BIN=$1
SHOTS=$2
WORK=$(mktemp -d)
source "$(dirname "$0")/xvfb_lib.sh"
trap 'stop_all; rm -rf "$WORK"' EXIT

drill_setup
read -r BOX_X BOX_Y BOX_W BOX_H <<<"$(layout writebox)" || fail "no place for the writing box"
[ "${BOX_W:-0}" -gt 50 ] || fail "writing box too small: $BOX_W"

# draw KANA: its shipped strokes dragged with the mouse, scaled to the box.
draw() {
    local strokes line args
    strokes=$("$LAYOUT_PROBE" --strokes "$1" 2>/dev/null) || fail "no strokes for $1"
    [ -n "$strokes" ] || fail "no strokes for $1"
    while read -r line; do
        args=()
        local first=1
        for p in $line; do
            local x y
            x=$(awk -v v="${p%,*}" -v o="$BOX_X" -v s="$BOX_W" 'BEGIN { printf "%d", o + v * s }')
            y=$(awk -v v="${p#*,}" -v o="$BOX_Y" -v s="$BOX_H" 'BEGIN { printf "%d", o + v * s }')
            # Paced: a busy program folds queued moves into one, which would
            # cut the stroke's corners.
            args+=(mousemove --window "$id" "$x" "$y" sleep 0.015)
            if [ $first = 1 ]; then args+=(mousedown 1); first=0; fi
        done
        args+=(mouseup 1)
        xdotool "${args[@]}"
    done <<<"$strokes"
}
last() { record_query "SELECT $1 FROM answers ORDER BY id DESC LIMIT 1"; }
# The panel's stroke-order picture: red number marks and dark strokes in the box.
panel_shot() {
    import -window "$id" "$WORK/w.png" 2>/dev/null
    convert "$WORK/w.png" -crop "$((BOX_W + 40))x$((BOX_H + 60))+$((BOX_X - 20))+$((BOX_Y - 30))" +repage "$1"
}
red_pixels() {
    convert "$1" -fx '(r > 0.6 && g < 0.35 && b < 0.35) ? 1 : 0' -format '%[fx:int(mean*w*h)]' info:
}

start_xvfb 1280x1024
start_app --schreiben
id=$(wait_window "Silbenwerker") || fail "window did not appear"
title=$(xdotool getwindowname "$id")
[[ "$title" == *" v"*" – Schreiben" ]] || fail "writing mode not in the caption: '$title'"
sleep 0.5
xdotool windowfocus --sync "$id" 2>/dev/null || true
xdotool mousemove --window "$id" "$START_X" "$START_Y" click 1
wait_until rows_at_least drills 1 || fail "the drill did not start"
[ "$(record_query "SELECT mode FROM drills")" = write ] || fail "drill not recorded as writing"

mkdir -p "$SHOTS"
# Right: ん, sent by the pause after the stroke.
draw ん
wait_until rows_at_least answers 1 || fail "the drawn ん was not taken"
[ "$(last right)" = 1 ] || fail "ん counted wrong: $(last content)"
[ "$(last kind)" = drawing ] || fail "answer kind: $(last kind)"
[[ "$(last content)" == "ん ん:"*";1/1;ok" ]] || fail "content of the right answer: $(last content)"
panel_shot "$SHOTS/writing-right.png"
[ "$(red_pixels "$SHOTS/writing-right.png")" -gt 20 ] || fail "no stroke order after the right answer"

# Wrong: く, sent with Enter.
draw く
xdotool key Return
wait_until rows_at_least answers 2 || fail "the drawn く was not taken"
[ "$(last right)" = 0 ] || fail "く counted right"
[[ "$(last content)" == "く く:"* ]] || fail "content of the wrong answer: $(last content)"
c=$(last clicked); [ "${c:-0}" -gt 0 ] && [ "$c" != 83 ] || fail "the entry read as: $c"
panel_shot "$SHOTS/writing-wrong.png"
[ "$(red_pixels "$SHOTS/writing-wrong.png")" -gt 20 ] || fail "no stroke order after the wrong answer"
kill -0 "$APP_PID" 2>/dev/null || fail "program ended"
echo "1 passed, 0 failed"
