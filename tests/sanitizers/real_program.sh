#!/usr/bin/env bash
# The real program under Xvfb from start to Alt+F4: a start, a drill of 10
# questions played with the mouse, the result box answered No, then Alt+F4.
# Built with the sanitizers, any report ends the program with an error or
# shows in its output; either fails the test.
BIN=$1
WORK=$(mktemp -d)
source "$(dirname "$0")/../realwindow/xvfb_lib.sh"
trap 'stop_all; rm -rf "$WORK"' EXIT

drill_setup

reports() { grep -E 'ERROR: (Address|Leak)Sanitizer|runtime error:|SUMMARY: ' "$WORK/app.log" || true; }

start_xvfb 1280x1024
start_app
id=$(wait_window "Silbenwerker") || fail "window did not appear"
sleep 1
click_at() { xdotool mousemove --window "$id" "$1" "$2" click 1; }
click_at "$START_X" "$START_Y"
# Clicks while the drill sets up are ignored by design: each answer waits
# until the program has recorded the drill's start and the answer before.
wait_until rows_at_least drills 1 || fail "the drill did not start"
for q in $(seq 10); do
    click_at "$CELL_X" "$CELL_Y"
    [ "$q" = 10 ] || wait_until rows_at_least answers "$q" || fail "answer $q not taken"
done
box=$(wait_window "^ ERGEBNIS:$") || fail "no result box after 10 answers"
xdotool windowfocus --sync "$box" 2>/dev/null || true
xdotool key Escape
sleep 0.5
xdotool windowfocus --sync "$id" 2>/dev/null || true
xdotool key --window "$id" alt+F4
status=""
app_gone() { ! kill -0 "$APP_PID" 2>/dev/null; }
if wait_until app_gone; then
    wait "$APP_PID" && status=0 || status=$?
    APP_PID=""
fi
[ -n "$status" ] || fail "Alt+F4 did not end the program"
[ -z "$(reports)" ] || fail "sanitizer report: $(reports | head -n 3)"
[ "$status" -eq 0 ] || fail "exit status $status"
grep -q '^Set.NumOfQuest=10' "$WORK/config/Quillmere.ini" || fail "settings not saved"
echo "1 passed, 0 failed"
