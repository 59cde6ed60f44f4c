# Helpers for tests that drive the real silbenwerker binary under Xvfb.
# Source it; needs BIN (the binary) and WORK (a scratch folder).
set -euo pipefail

XVFB_PID=""
APP_PID=""
# How long a wait for the display, the window manager or the program may
# take: generous, as a busy machine (ctest -j, two cores) can be slow by
# whole seconds. Only a fault ever waits this long.
WAIT_LIMIT=${WAIT_LIMIT:-30}
WM_PID=""
# The test's own machine folder (start_app) is writable by whoever runs the
# tests: the control pack goes machine-wide and the caption has this marker.
START_MARKER=" ^"

# wait_until COMMAND...: runs COMMAND every 50 ms until it succeeds; false
# when it has not within WAIT_LIMIT seconds.
wait_until() {
    local end=$((SECONDS + WAIT_LIMIT))
    until "$@"; do
        [ "$SECONDS" -lt "$end" ] || return 1
        sleep 0.05
    done
}

# ended: the program started last is no longer running (reaped too).
ended() {
    kill -0 "$APP_PID" 2>/dev/null && return 1
    wait "$APP_PID" 2>/dev/null || true
}

# The drill window's result box, when one is shown.
result_box() { xdotool search --onlyvisible --name "^ ERGEBNIS:$" 2>/dev/null | head -n1 || true; }
no_result_box() { [ -z "$(result_box)" ]; }
# end_drill: answers the result box with No and ends the program.
end_drill() {
    local box
    box=$(wait_window "^ ERGEBNIS:$") || fail "no result box after the last answer"
    xdotool windowfocus --sync "$box" 2>/dev/null || true
    xdotool key Escape
    wait_until no_result_box || fail "result box did not close"
    kill "$APP_PID"
    wait "$APP_PID" 2>/dev/null || true
}

# layout [--screen WxH] NAME...: prints "X Y W H" per control in window
# pixels, from the window's own layout (layout_probe.cpp, in LAYOUT_PROBE).
layout() {
    "${LAYOUT_PROBE:?LAYOUT_PROBE names the layout probe}" "$@" 2>"$WORK/layout.log" ||
        { sed 's/^/  probe: /' "$WORK/layout.log" >&2; return 1; }
}

# centre [--screen WxH] NAME: prints "X Y", the middle of the control.
centre() {
    local r
    r=$(layout "$@") || return 1
    awk '{ print $1 + int($3 / 2), $2 + int($4 / 2) }' <<<"$r"
}

# start_xvfb WIDTHxHEIGHT: starts a server on a free display, exports DISPLAY.
start_xvfb() {
    local size=$1 fdfile="$WORK/displayfd"
    : > "$fdfile"
    Xvfb -displayfd 3 -screen 0 "${size}x24" -dpi 96 -nolisten tcp -noreset 3>"$fdfile" >/dev/null 2>&1 &
    XVFB_PID=$!
    wait_until test -s "$fdfile" || fail "Xvfb named no display"
    export DISPLAY=":$(head -n1 "$fdfile")"
}

# set_xft_dpi DPI: the desktop's scale as X desktops give it (96 is 1).
set_xft_dpi() {
    echo "Xft.dpi: $1" | xrdb -nocpp -merge
}

# start_wm: openbox on the test's own display, with its default settings;
# returns once it manages windows.
start_wm() {
    openbox --sm-disable >"$WORK/wm.log" 2>&1 &
    WM_PID=$!
    wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
    wait_until wm_running || fail "openbox did not start"
    # openbox names itself before its start-up is over, and a window mapped
    # meanwhile can stay in its own event queue, unmanaged, until some later
    # event wakes it. So a probe window must be framed first; each turn
    # changes a root property, which wakes openbox should the probe's map
    # be the one held.
    xmessage -name sw-wm-probe -title sw-wm-probe probe >/dev/null 2>&1 &
    local probe=$!
    probe_framed() {
        xprop -root -f _SW_WAKE 8s -set _SW_WAKE 1 2>/dev/null || true
        [ -n "$(xdotool search --onlyvisible --name '^sw-wm-probe$' 2>/dev/null)" ]
    }
    probe_gone() { [ -z "$(xdotool search --name '^sw-wm-probe$' 2>/dev/null)" ]; }
    wait_until probe_framed || fail "openbox did not frame a window"
    kill "$probe" 2>/dev/null || true
    wait "$probe" 2>/dev/null || true
    xprop -root -remove _SW_WAKE 2>/dev/null || true
    wait_until probe_gone || fail "the probe window stayed"
}

# frame ID: prints "X Y W H" of the window manager's frame around the window.
frame() {
    local l r t b x y w h
    read -r l r t b < <(xprop -id "$1" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
    read -r x y w h < <(geometry "$1")
    echo "$((x - l)) $((y - t)) $((w + l + r)) $((h + t + b))"
}

# start_app: runs the program with its settings in $WORK/config; its sound
# goes nowhere, or where AUDIO_DRIVER (an SDL driver) takes it.
start_app() {
    export XDG_CONFIG_HOME="$WORK/config" XDG_DATA_HOME="$WORK/data" XDG_RUNTIME_DIR="$WORK/run"
    export SILBENWERKER_MACHINE_DIR="$WORK/machine"  # never the real machine registry
    mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR"
    chmod 700 "$XDG_RUNTIME_DIR"
    SDL_AUDIODRIVER=${AUDIO_DRIVER:-dummy} "$BIN" "$@" >"$WORK/app.log" 2>&1 &
    APP_PID=$!
}

# wait_window NAME-REGEX: prints the id of the first mapped window matching.
wait_window() {
    local id=""
    window_shown() {
        id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1 || true)
        [ -n "$id" ]
    }
    if ! wait_until window_shown "$1"; then
        # Why: whether the program still runs, and what it printed.
        echo "no window matching '$1' (program $(kill -0 "$APP_PID" 2>/dev/null && echo running || echo ended))" >&2
        [ -s "$WORK/app.log" ] && sed 's/^/  program: /' "$WORK/app.log" >&2
        display_state >&2
        return 1
    fi
    echo "$id"
}

# display_state: what a report of a missing window needs: the windows on
# the display with their names and states, the window manager, and where
# the program stands if it still runs. Each step is bounded, as a hung
# server or program is what it may have to show.
display_state() {
    local t="timeout -k 1 10" w
    echo "  display $DISPLAY, Xvfb $(kill -0 "$XVFB_PID" 2>/dev/null && echo running || echo ended)"
    if [ -n "$WM_PID" ]; then
        echo "  window manager $(kill -0 "$WM_PID" 2>/dev/null && echo running || echo ended)"
        [ -s "$WORK/wm.log" ] && sed 's/^/  wm: /' "$WORK/wm.log"
        $t xprop -root _NET_SUPPORTING_WM_CHECK _NET_CLIENT_LIST _NET_ACTIVE_WINDOW 2>&1 | sed 's/^/  root: /'
    fi
    $t xwininfo -root -tree 2>&1 | sed 's/^/  tree: /'
    for w in $($t xdotool search --name . 2>/dev/null); do
        echo "  window $w: $($t xwininfo -id "$w" 2>/dev/null | awk '/Map State/{print $3}')"
        $t xprop -id "$w" WM_NAME _NET_WM_NAME WM_STATE _NET_WM_STATE WM_CLASS 2>&1 | sed 's/^/    /'
    done
    process_state "$APP_PID" program
    process_state "$WM_PID" wm
}

# process_state PID LABEL: how the process stands and its threads' stacks.
process_state() {
    [ -n "$1" ] && kill -0 "$1" 2>/dev/null || return 0
    ps -o pid,stat,wchan:24,etime,time,args -p "$1" 2>&1 | sed "s/^/  $2 ps: /"
    timeout -k 1 10 gdb -p "$1" -batch -nx -ex 'thread apply all bt' 2>&1 |
        grep -E '^(Thread|#)' | sed "s/^/  $2 stack: /"
}

# geometry ID: prints "X Y W H".
geometry() {
    xwininfo -id "$1" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4} /Width:/{w=$2} /Height:/{h=$2} END{print x, y, w, h}'
}

screenshot() {
    import -window root "$1" 2>/dev/null || true
}

stop_all() {
    [ -n "$APP_PID" ] && kill "$APP_PID" 2>/dev/null || true
    [ -n "$APP_PID" ] && wait "$APP_PID" 2>/dev/null || true
    [ -n "$WM_PID" ] && kill "$WM_PID" 2>/dev/null || true
    [ -n "$WM_PID" ] && wait "$WM_PID" 2>/dev/null || true
    [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
    APP_PID=""
    WM_PID=""
    XVFB_PID=""
}

# record_query SQL: the first column of the first row SQL finds in the
# program's record, read only ("" while there is no record or no row).
record_query() {
    python3 - "$XDG_DATA_HOME/silbenwerker/record.sqlite" "$1" <<'PY'
import sqlite3, sys
try:
    db = sqlite3.connect("file:" + sys.argv[1] + "?mode=ro", uri=True, timeout=10)
    row = db.execute(sys.argv[2]).fetchone()
    print("" if row is None else row[0])
except sqlite3.Error:
    print("")
PY
}

# rows_at_least TABLE N: the record holds N rows in TABLE. What the program
# has recorded is what it has taken in: a drill once started, an answer
# once its click was handled. Waiting for that, not for a fixed pause,
# holds on a busy machine.
rows_at_least() {
    local n
    n=$(record_query "SELECT count(*) FROM $1")
    [ "${n:-0}" -ge "$2" ]
}

# drill_setup: settings for a drill of 10 questions with only row 10 on, so
# in Hiragana every question asks ん (entry 83) and the same cell answers
# it; sets START_X/START_Y and CELL_X/CELL_Y to the window pixels of the
# start button and of that cell.
drill_setup() {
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

    # uc(83) is ん, row 10 column 3; places from the window's own layout.
    local start cell
    start=$(centre ckStart) || fail "no place for ckStart"
    cell=$(centre uc83) || fail "no place for uc(83)"
    read -r START_X START_Y <<<"$start"
    read -r CELL_X CELL_Y <<<"$cell"
}

fail() {
    echo "FAIL: $*" >&2
    [ -f "$WORK/app.log" ] && sed 's/^/  app: /' "$WORK/app.log" >&2
    exit 1
}
