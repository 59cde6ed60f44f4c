#!/usr/bin/env bash
# A drill of 10 questions played with real mouse clicks: only row 10 is on,
# so in Hiragana every question asks ん (entry 83) and the same cell answers
# it. After the tenth answer, and not before, the result box appears.
BIN=$1
SHOTS=$2
WORK=$(mktemp -d)
source "$(dirname "$0")/xvfb_lib.sh"
trap 'stop_all; rm -rf "$WORK"' EXIT

mkdir -p "$WORK/config"
{
    echo "[Silbenwerker]"
    echo "Info.Select=1"
    echo "Set.NumOfQuest=10"
    echo "Set.Romaji=1"
    echo "Set.System=0"
    echo "Set.Table=0"
    echo "Set.Speech=1"
    for i in $(seq 0 35); do
        printf 'Select\\Row.%02d=%d\n' "$i" "$([ "$i" = 10 ] && echo 1 || echo 0)"
    done
} > "$WORK/config/Quillmere.ini"

# uc(83) is ん, row 10 column 3.
start=$(centre ckStart) || fail "no place for ckStart"
cell=$(centre uc83) || fail "no place for uc(83)"
read -r START_X START_Y <<<"$start"
read -r CELL_X CELL_Y <<<"$cell"

start_xvfb 1280x1024
start_app
id=$(wait_window "Silbenwerker") || fail "window did not appear"
sleep 0.5
click_at() { xdotool mousemove --window "$id" "$1" "$2" click 1; sleep 0.15; }
result_box() { xdotool search --onlyvisible --name "^ ERGEBNIS:$" 2>/dev/null | head -n1 || true; }

click_at "$START_X" "$START_Y"
for q in $(seq 9); do
    click_at "$CELL_X" "$CELL_Y"
done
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
for _ in $(seq 100); do
    [ -z "$(result_box)" ] && break
    sleep 0.05
done
[ -z "$(result_box)" ] || fail "result box did not close"
kill -0 "$APP_PID" 2>/dev/null || fail "program ended"
echo "1 passed, 0 failed"
