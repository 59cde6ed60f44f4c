#!/usr/bin/env bash
# The drills that ask what is heard or typed, in the real window: a typing
# drill through XTEST keys, a dictation, and a listening drill clicked with
# the mouse, each with one wrong answer that the record window then shows.
# Only row 10 is on for the typed ones, so every question asks ん. The
# listening drill (rows 0 and 9: あいうえお, わ, を) is answered by ear: the
# program's sound goes to a file (SDL's disk driver), the test's ear names
# the syllable spoken there, and the script clicks its cell.
BIN=$1
SHOTS=$2
WORK=$(mktemp -d)
source "$(dirname "$0")/xvfb_lib.sh"
trap 'stop_all; rm -rf "$WORK"' EXIT

drill_setup
# The listening drill's cells; お and を sound the same.
declare -A KANA=([1]=あ [2]=い [3]=う [4]=え [5]=お [73]=わ [77]=を) CELL
for k in "${!KANA[@]}"; do
    CELL[$k]=$(centre "uc$k") || fail "no place for uc($k)"
done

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

# Hören, by ear.
sed -i 's/^\(Select\\Row\.0[09]\)=0/\1=1/; s/^Select\\Row\.10=1/Select\\Row.10=0/' "$WORK/config/Quillmere.ini"
CAPTURE=$WORK/heard.raw
export AUDIO_DRIVER=disk SDL_DISKAUDIOFILE=$CAPTURE
start_app --hoeren
unset AUDIO_DRIVER SDL_DISKAUDIOFILE
id=$(wait_window "Silbenwerker") || fail "hoeren: window did not appear"
# frames: how much of the program's sound is in the capture.
frames() { echo $(($(stat -c %s "$CAPTURE" 2>/dev/null || echo 0) / 4)); }
# hear FROM: waits until the ear has heard a syllable in whole after frame
# FROM (as late as a busy machine writes it); HEARD is its cells here.
hear() {
    local k
    ear_hears() { "${EAR_PROBE:?EAR_PROBE names the ear}" "$CAPTURE" "$1" >"$WORK/heard.txt" 2>>"$WORK/ear.log"; }
    wait_until ear_hears "$1" || fail "hoeren: no syllable heard after frame $1 of $(frames)"
    HEARD=()
    for k in $(awk '$1 == "entry" { print $2 }' "$WORK/heard.txt"); do
        [ -n "${CELL[$k]:-}" ] && HEARD+=("$k")
    done
    [ ${#HEARD[@]} -gt 0 ] || fail "hoeren: heard $(tr '\n' ' ' <"$WORK/heard.txt"), no cell of it on"
    HEARD_LOG+=" $(for k in "${HEARD[@]}"; do echo "${KANA[$k]}"; done | paste -sd/)"
}
click_cell() { click_at ${CELL[$1]}; }
last_answer() { record_query "SELECT entry || ' ' || clicked || ' ' || right FROM answers ORDER BY id DESC LIMIT 1"; }
sleep 0.5
from=$(frames)
click_at "$START_X" "$START_Y"
drills=$((drills + 1))
wait_until rows_at_least drills "$drills" || fail "hoeren: the drill did not start"
answers=$(record_query "SELECT count(*) FROM answers")
first=$answers
wrong="" HEARD_LOG=""
mkdir -p "$SHOTS"
for q in $(seq 10); do
    hear "$from"
    [ "$q" = 1 ] && screenshot "$SHOTS/modes-hoeren.png"
    # One wrong answer, on a syllable with one cell: the record window
    # then names what was asked.
    if [ -z "$wrong" ] && [ ${#HEARD[@]} = 1 ]; then
        asked=${HEARD[0]}
        wrong=$([ "$asked" = 73 ] && echo 1 || echo 73)
        click_cell "$wrong"
        taken
        [ "$(last_answer)" = "$asked $wrong 0" ] || fail "hoeren: heard ${KANA[$asked]}, clicked ${KANA[$wrong]}: '$(last_answer)'"
    fi
    # The last cell of the sound: を for お too, which must count.
    from=$(frames)
    click_cell "${HEARD[-1]}"
    if [ "$q" -lt 10 ]; then
        taken
        [ "$(last_answer | cut -d' ' -f3)" = 1 ] || fail "hoeren: heard${HEARD_LOG}; the last judged wrong: '$(last_answer)'"
    fi
done
end_drill
answers=$((answers + 1))
[ "$(record_query "SELECT count(*) FROM answers WHERE id > $first")" = 11 ] || fail "hoeren: not 11 answers"
[ "$(record_query "SELECT errors FROM drills ORDER BY id DESC LIMIT 1")" = 1 ] || fail "hoeren: heard${HEARD_LOG}; not one error"
[ "$(record_query "SELECT count(*) FROM answers WHERE id > $first AND right = 1 AND clicked <> entry")" -ge 1 ] ||
    fail "hoeren: お never answered with を"
lernstand_shows hoeren "gehört ${KANA[$asked]}, geklickt ${KANA[$wrong]} 1×"
echo "hoeren: heard${HEARD_LOG}, ${KANA[$asked]} answered ${KANA[$wrong]} once"
echo "1 passed, 0 failed"
