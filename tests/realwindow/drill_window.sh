#!/usr/bin/env bash
# A drill of 10 questions played with real mouse clicks: only row 10 is on,
# so in Hiragana every question asks ん (entry 83) and the same cell answers
# it. After the tenth answer, and not before, the result box appears.
BIN=$1
SHOTS=$2
WORK=$(mktemp -d)
source "$(dirname "$0")/xvfb_lib.sh"
trap 'stop_all; rm -rf "$WORK"' EXIT

drill_setup

start_xvfb 1280x1024
start_app
id=$(wait_window "Silbenwerker") || fail "window did not appear"
sleep 0.5
click_at() { xdotool mousemove --window "$id" "$1" "$2" click 1; }

click_at "$START_X" "$START_Y"
# Clicks while the drill sets up are ignored by design: the first answer
# waits until the drill is recorded as started, each next one until the
# one before is recorded.
wait_until rows_at_least drills 1 || fail "the drill did not start"
for q in $(seq 9); do
    click_at "$CELL_X" "$CELL_Y"
    wait_until rows_at_least answers "$q" || fail "answer $q not taken"
done
# A box the ninth answer brought would come up right after its record.
sleep 0.3
[ -z "$(result_box)" ] || fail "result box after 9 answers"
mkdir -p "$SHOTS"
screenshot "$SHOTS/drill-running.png"
click_at "$CELL_X" "$CELL_Y"
box=$(wait_window "^ ERGEBNIS:$") || fail "no result box after the 10th answer"
screenshot "$SHOTS/drill-result.png"
# No: the drill stays ended and the box goes.
xdotool windowfocus --sync "$box" 2>/dev/null || true
xdotool key Escape
wait_until no_result_box || fail "result box did not close"
kill -0 "$APP_PID" 2>/dev/null || fail "program ended"
echo "1 passed, 0 failed"
