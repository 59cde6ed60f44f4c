#!/usr/bin/env bash
# Reviews over two days, the second one a day later on the program's clock
# (libfaketime moves the wall clock of the program alone; its monotonic
# clock runs on). Day 1: a Hiragana drill of row 9 alone, わ and を by turns,
# one wrong click while を is asked: を is rated Again, わ Good. Day 2:
# `--faellig` must ask exactly the cards the record's schedule has due (を
# alone: again after one day, わ only later), say that it asks fewer than
# the 10 the count field holds, and the record window must show the next
# 14 days with both cards in them.
BIN=$1
SHOTS=$2
WORK=$(mktemp -d)
source "$(dirname "$0")/xvfb_lib.sh"
trap 'stop_all; rm -rf "$WORK"' EXIT
export TZ=UTC

FAKETIME_LIB=/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1
[ -r "$FAKETIME_LIB" ] || fail "libfaketime missing (the faketime package of scripts/packages-test.txt)"
REAL_BIN=$BIN
cat > "$WORK/next-day" <<SH
#!/bin/sh
LD_PRELOAD=$FAKETIME_LIB FAKETIME=+1d FAKETIME_DONT_FAKE_MONOTONIC=1 FAKETIME_NO_CACHE=1 exec "$REAL_BIN" "\$@"
SH
chmod +x "$WORK/next-day"

drill_setup
sed -i 's/^Select\\Row.09=0/Select\\Row.09=1/; s/^Select\\Row.10=1/Select\\Row.10=0/' "$WORK/config/Quillmere.ini"
read -r WA_X WA_Y <<<"$(centre uc73)" || fail "no place for uc(73)"
read -r WO_X WO_Y _ _ <<<"$(layout uc77)" || fail "no place for uc(77)"

click_at() { xdotool mousemove --window "$id" "$1" "$2" click 1; }
clicks=0
answer() {
    click_at "$1" "$2"
    clicks=$((clicks + 1))
    wait_until rows_at_least answers "$clicks" || fail "click $clicks not taken"
}
last_right() { [ "$(record_query "SELECT right FROM answers ORDER BY id DESC LIMIT 1")" = 1 ]; }
wo_marked() {
    import -window "$id" "$WORK/w.png" 2>/dev/null
    convert "$WORK/w.png" -format '%[fx:int(255*p{'"$((WO_X + 3)),$((WO_Y + 3))"'}.g)] %[fx:int(255*p{'"$((WO_X + 3)),$((WO_Y + 3))"'}.r)]' info: |
        awk '{ exit !($1 > 200 && $2 < 100) }'
}

start_xvfb 1280x1024
# Day 1.
start_app
id=$(wait_window "Silbenwerker") || fail "window did not appear"
sleep 0.5
click_at "$START_X" "$START_Y"
wait_until rows_at_least drills 1 || fail "the drill did not start"
answer "$WA_X" "$WA_Y"
right=0
if last_right; then
    right=1
    answer "$WA_X" "$WA_Y"
    ! last_right || fail "the second わ counted as right"
fi
wait_until wo_marked || fail "を not marked after the wrong click"
x=$WO_X y=$((WO_Y + 10))
while [ "$right" -lt 9 ]; do
    answer "$x" "$y"
    right=$((right + 1))
    if [ "$x" = "$WO_X" ]; then x=$WA_X y=$WA_Y; else x=$WO_X y=$((WO_Y + 10)); fi
done
click_at "$x" "$y"
end_drill

# What the schedule has due on day 2 (the learner's day turns at 4:00).
day2=$(( ($(date +%s) + 86400 - 4 * 3600) / 86400 ))
expected=$(record_query "SELECT group_concat(entry) FROM (SELECT entry FROM cards WHERE kana = 0 AND due_day <= $day2 ORDER BY entry)")
[ "$expected" = 77 ] || fail "day 2 should have を alone due, the record has: '$expected'"

# Day 2.
BIN=$WORK/next-day
start_app --faellig
id=$(wait_window "Silbenwerker") || fail "the window of --faellig did not appear"
title=$(xdotool getwindowname "$id")
[[ "$title" == *" v"*" – Fällig heute" ]] || fail "the reviews not in the caption: '$title'"
sleep 0.5
click_at "$START_X" "$START_Y"
box=$(wait_window "^ HINWEIS:$") || fail "no word that fewer are due than asked"
xdotool windowfocus --sync "$box" 2>/dev/null || true
xdotool key Return
wait_until rows_at_least drills 2 || fail "the due drill did not start"
answer "$WO_X" "$((WO_Y + 10))"
end_drill
[ "$(record_query "SELECT questions || ' ' || source FROM drills ORDER BY id DESC LIMIT 1")" = "1 due" ] ||
    fail "the due drill: $(record_query "SELECT questions || ' ' || source FROM drills ORDER BY id DESC LIMIT 1")"
asked=$(record_query "SELECT group_concat(entry) FROM (SELECT a.entry FROM answers a JOIN drills d ON d.id = a.drill WHERE d.source = 'due' ORDER BY a.id)")
[ "$asked" = "$expected" ] || fail "asked '$asked', due were '$expected'"
[ "$(record_query "SELECT right FROM answers ORDER BY id DESC LIMIT 1")" = 1 ] || fail "を not answered right"
# Its answer was taken on day 2.
[ "$(record_query "SELECT last_day FROM cards WHERE entry = 77 AND kana = 0")" = "$day2" ] || fail "を not reviewed on day 2"

# The record window of day 2: nothing due any more, both cards ahead.
export SILBENWERKER_LERNSTAND_DUMP="$WORK/lernstand.txt"
start_app --lernstand
lid=$(wait_window "^Lernstand") || fail "record window did not appear"
wait_until test -s "$SILBENWERKER_LERNSTAND_DUMP" || fail "record window wrote no summary"
mkdir -p "$SHOTS"
screenshot "$SHOTS/lernstand-reviews.png"
dump=$(cat "$SILBENWERKER_LERNSTAND_DUMP")
grep -qx "due: Heute fällig: 0" <<<"$dump" || fail "due today: $dump"
[ "$(grep -c '^forecast: ' <<<"$dump")" = 14 ] || fail "not 14 days ahead: $dump"
first=$(grep -m1 '^forecast: ' <<<"$dump")
[[ "$first" == "forecast: "*"$(date -u -d @$((day2 * 86400)) +%d.%m.)"* ]] || fail "the forecast does not start on day 2: $first"
total=$(grep '^forecast: ' <<<"$dump" | awk -F': ' '{ s += $3 } END { print s }')
[ "$total" = 2 ] || fail "both cards should fall due within 14 days: $dump"
kill "$APP_PID"
wait "$APP_PID" 2>/dev/null || true
echo "1 passed, 0 failed"
