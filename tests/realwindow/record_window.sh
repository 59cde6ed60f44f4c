#!/usr/bin/env bash
# Drills played with real clicks and recorded, then the record window.
# A Katakana drill first, then a Hiragana one with only row 9 on: わ and を
# (entries 73 and 77), so it asks them by turns. One click on わ while を is
# asked is its one wrong click; `--lernstand` must then show the Hiragana
# drill alone in the history and, by their kana though the cells of the
# Romaji view showed romaji, わ clicked for を in the confusions.
BIN=$1
SHOTS=$2
WORK=$(mktemp -d)
source "$(dirname "$0")/xvfb_lib.sh"
trap 'stop_all; rm -rf "$WORK"' EXIT

drill_setup
read -r WA_X WA_Y <<<"$(centre uc73)" || fail "no place for uc(73)"
read -r WO_X WO_Y _ _ <<<"$(layout uc77)" || fail "no place for uc(77)"

click_at() { xdotool mousemove --window "$id" "$1" "$2" click 1; }
# answer X Y: a click on a cell, once the program has taken the one before.
clicks=0
answer() {
    click_at "$1" "$2"
    clicks=$((clicks + 1))
    wait_until rows_at_least answers "$clicks" || fail "click $clicks not taken"
}

start_xvfb 1280x1024
# First a drill of the other script, also in the Romaji view: Katakana,
# row 10 alone, so every question asks ン and its cell answers it. The
# record window must keep it apart from the Hiragana drill after it.
sed -i 's/^Set.System=0/Set.System=1/' "$WORK/config/Quillmere.ini"
start_app
id=$(wait_window "Silbenwerker") || fail "window did not appear"
sleep 0.5
click_at "$START_X" "$START_Y"
wait_until rows_at_least drills 1 || fail "the Katakana drill did not start"
for _ in $(seq 9); do answer "$CELL_X" "$CELL_Y"; done
click_at "$CELL_X" "$CELL_Y"
end_drill
clicks=10

sed -i 's/^Set.System=1/Set.System=0/; s/^Select\\Row.09=0/Select\\Row.09=1/; s/^Select\\Row.10=1/Select\\Row.10=0/' \
    "$WORK/config/Quillmere.ini"
start_app
id=$(wait_window "Silbenwerker") || fail "window did not appear"
sleep 0.5
# を's cell marked as the right one after a wrong click: green.
wo_marked() {
    import -window "$id" "$WORK/w.png" 2>/dev/null
    convert "$WORK/w.png" -format '%[fx:int(255*p{'"$((WO_X + 3)),$((WO_Y + 3))"'}.g)] %[fx:int(255*p{'"$((WO_X + 3)),$((WO_Y + 3))"'}.r)]' info: |
        awk '{ exit !($1 > 200 && $2 < 100) }'
}

last_right() { [ "$(record_query "SELECT right FROM answers ORDER BY id DESC LIMIT 1")" = 1 ]; }

click_at "$START_X" "$START_Y"
wait_until rows_at_least drills 2 || fail "the Hiragana drill did not start"
# わ first: right when わ was asked first, and then を is asked, so a second
# わ is the wrong click; wrong at once otherwise.
answer "$WA_X" "$WA_Y"
right=0
if last_right; then
    right=1
    answer "$WA_X" "$WA_Y"
    ! last_right || fail "the second わ counted as right"
fi
wait_until wo_marked || fail "を not marked after the wrong click"
# を now, then by turns.
x=$WO_X y=$((WO_Y + 10))
while [ "$right" -lt 9 ]; do
    answer "$x" "$y"
    right=$((right + 1))
    if [ "$x" = "$WO_X" ]; then x=$WA_X y=$WA_Y; else x=$WO_X y=$((WO_Y + 10)); fi
done
# The tenth right answer ends the drill.
click_at "$x" "$y"
end_drill
[ -s "$XDG_DATA_HOME/silbenwerker/record.sqlite" ] || fail "no record written"

export SILBENWERKER_LERNSTAND_DUMP="$WORK/lernstand.txt"
start_app --lernstand
lid=$(wait_window "^Lernstand") || fail "record window did not appear"
wait_until test -s "$SILBENWERKER_LERNSTAND_DUMP" || fail "record window wrote no summary"
sleep 0.5
mkdir -p "$SHOTS"
screenshot "$SHOTS/lernstand-after-drill.png"
[ -z "$(xdotool search --onlyvisible --name "Dr.Quendel" 2>/dev/null || true)" ] || fail "--lernstand opened the drill window"
dump=$(cat "$SILBENWERKER_LERNSTAND_DUMP")
grep -qx "status: " <<<"$dump" || fail "record not on: $dump"
# It opens on the last drill's script: Hiragana, its one drill alone.
[ "$(grep -c '^history: ' <<<"$dump")" = 1 ] || fail "history is not the one Hiragana drill: $dump"
grep -qx "history: 90%" <<<"$dump" || fail "drill not at 90 %: $dump"
grep -qx "confusion: を → わ 1×" <<<"$dump" || fail "wrong click not among the confusions: $dump"
grep -qx "totals: 1 abgeschlossene Übung · 10 Fragen in dieser Schrift" <<<"$dump" || fail "totals: $dump"
kill "$APP_PID"
wait "$APP_PID" 2>/dev/null || true

# "Schwächen üben": the mode after the version in the caption, for this
# start only.
start_app --schwaechen
wid=$(wait_window "Silbenwerker") || fail "weak drill window did not appear"
title=$(xdotool getwindowname "$wid")
[[ "$title" == *" v"*" – Schwächen üben" ]] || fail "weak mode not in the caption: '$title'"
sleep 0.3
click_at() { xdotool mousemove --window "$wid" "$1" "$2" click 1; sleep 0.15; }
click_at "$START_X" "$START_Y"
click_at "$WA_X" "$WA_Y"
kill -0 "$APP_PID" 2>/dev/null || fail "weak drill ended the program"
kill "$APP_PID"
wait "$APP_PID" 2>/dev/null || true
start_app
pid=$(wait_window "Silbenwerker") || fail "plain window did not appear"
title=$(xdotool getwindowname "$pid")
[[ "$title" != *"Schwächen"* ]] || fail "the weak mode was kept: '$title'"
echo "1 passed, 0 failed"
