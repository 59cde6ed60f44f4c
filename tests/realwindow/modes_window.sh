#!/usr/bin/env bash
# The drills that ask what is heard or typed, in the real window: a typing
# drill through XTEST keys, a dictation, and a listening drill clicked with
# the mouse, each with one wrong answer that the record window then shows.
# Only row 10 is on for the typed ones, so every question asks ん; the
# listening drill has row 9 alone, わ and を by turns.
BIN=$1
SHOTS=$2
WORK=$(mktemp -d)
source "$(dirname "$0")/xvfb_lib.sh"
trap 'stop_all; rm -rf "$WORK"' EXIT

drill_setup
read -r WA_X WA_Y <<<"$(centre uc73)" || fail "no place for uc(73)"
read -r WO_X WO_Y <<<"$(centre uc77)" || fail "no place for uc(77)"

click_at() { xdotool mousemove --window "$id" "$1" "$2" click 1; }
answers=0
taken() {
    answers=$((answers + 1))
    wait_until rows_at_least answers "$answers" || fail "answer $answers not taken"
}
# typed TEXT: keys through XTEST, then Enter.
typed() {
    xdotool type --delay 30 "$1"
    xdotool key Return
    taken
}
# lernstand_shows LINE: the record window's summary holds LINE.
lernstand_shows() {
    export SILBENWERKER_LERNSTAND_DUMP="$WORK/lernstand-$1.txt"
    start_app --lernstand
    wait_window "^Lernstand" >/dev/null || fail "record window did not appear"
    wait_until test -s "$SILBENWERKER_LERNSTAND_DUMP" || fail "record window wrote no summary"
    grep -qxF "confusion: $2" "$SILBENWERKER_LERNSTAND_DUMP" || fail "$1: no '$2' in $(cat "$SILBENWERKER_LERNSTAND_DUMP")"
    kill "$APP_PID"
    wait "$APP_PID" 2>/dev/null || true
    unset SILBENWERKER_LERNSTAND_DUMP
}

start_xvfb 1280x1024
drills=0
for mode in tippen diktat; do
    if [ "$mode" = tippen ]; then start_app --tippen; else start_app --hoeren --tippen; fi
    id=$(wait_window "Silbenwerker") || fail "$mode: window did not appear"
    title=$(xdotool getwindowname "$id")
    case $mode in
    tippen) [[ "$title" == *" – Tippen" ]] || fail "caption: '$title'" ;;
    diktat) [[ "$title" == *" – Diktat" ]] || fail "caption: '$title'" ;;
    esac
    sleep 0.5
    click_at "$START_X" "$START_Y"
    drills=$((drills + 1))
    wait_until rows_at_least drills "$drills" || fail "$mode: the drill did not start"
    xdotool windowfocus --sync "$id" 2>/dev/null || true
    # A wrong answer, then a slip corrected with Backspace; Hepburn and
    # the input methods' spellings of ん.
    typed "mu"
    [ "$(record_query "SELECT right || content FROM answers ORDER BY id DESC LIMIT 1")" = "0mu" ] ||
        fail "$mode: wrong answer not recorded as typed"
    xdotool type "nx"
    xdotool key BackSpace
    xdotool key Return
    taken
    for q in $(seq 8); do
        if [ $((q % 2)) = 0 ]; then typed "NN"; else typed "n'"; fi
    done
    xdotool type "n"
    xdotool key Return
    end_drill
    answers=$((answers + 1))
    [ "$(record_query "SELECT mode FROM drills ORDER BY id DESC LIMIT 1")" = \
      "$([ $mode = tippen ] && echo type || echo dictation)" ] || fail "$mode: drill mode not recorded"
    lernstand_shows "$mode" "ん → »mu« 1×"
done

# Hören: わ and を by turns; a second わ after a right one is wrong.
sed -i 's/^Select\\Row.09=0/Select\\Row.09=1/; s/^Select\\Row.10=1/Select\\Row.10=0/' "$WORK/config/Quillmere.ini"
start_app --hoeren
id=$(wait_window "Silbenwerker") || fail "hoeren: window did not appear"
sleep 0.5
click_at "$START_X" "$START_Y"
drills=$((drills + 1))
wait_until rows_at_least drills "$drills" || fail "hoeren: the drill did not start"
last_right() { [ "$(record_query "SELECT right FROM answers ORDER BY id DESC LIMIT 1")" = 1 ]; }
click_at "$WA_X" "$WA_Y"
taken
right=0 x=$WO_X y=$WO_Y
if last_right; then
    right=1
    click_at "$WA_X" "$WA_Y"
    taken
    ! last_right || fail "hoeren: the second わ counted as right"
fi
while [ "$right" -lt 9 ]; do
    click_at "$x" "$y"
    taken
    right=$((right + 1))
    if [ "$x" = "$WO_X" ]; then x=$WA_X y=$WA_Y; else x=$WO_X y=$WO_Y; fi
done
click_at "$x" "$y"
end_drill
lernstand_shows hoeren "gehört を, geklickt わ 1×"
echo "1 passed, 0 failed"
