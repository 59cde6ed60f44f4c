#!/usr/bin/env bash
# The real program, started as root and as a normal user, with fresh machine
# folders: machine-wide install (" ^"), per-user install (no marker), machine
# registration found (" °"), and the failure message without a window when
# nothing can be installed. Last, `cmake --install` as root registers the
# pack so that a user of the installed program finds it.
# Usage: real_run.sh APP_DIR BUILD_DIR
set -euo pipefail
APP_DIR=$1
BUILD_DIR=$2
WORK=$(mktemp -d "${TMPDIR:-/tmp}/sw-realrun.XXXXXX")
chmod 755 "$WORK"
XVFB_PID=""
APP_PID=""
EXTRA_ENV=()

cleanup() {
    [ -n "$APP_PID" ] && kill "$APP_PID" 2>/dev/null || true
    [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
    rm -rf "$WORK"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    [ -f "$WORK/app.log" ] && sed 's/^/  app: /' "$WORK/app.log" >&2
    exit 1
}

[ "$(id -u)" -eq 0 ] || { echo "needs root (to start the program as another user)"; exit 0; }

# A user id nobody has, for the runs without rights.
USER_ID=54321
while getent passwd "$USER_ID" >/dev/null; do USER_ID=$((USER_ID + 1)); done

# -ac: the other user's program may use the display too.
: > "$WORK/displayfd"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -dpi 96 -ac -nolisten tcp -noreset 3>"$WORK/displayfd" >/dev/null 2>&1 &
XVFB_PID=$!
# Deadlines, not counts of tries: generous, for a busy machine.
end=$((SECONDS + 30))
until [ -s "$WORK/displayfd" ] || [ "$SECONDS" -ge "$end" ]; do sleep 0.05; done
export DISPLAY=":$(head -n1 "$WORK/displayfd")"

# program_dir DIR OWNER: a program folder with the program and its two tools.
program_dir() {
    mkdir -p "$1"
    cp "$APP_DIR/silbenwerker" "$APP_DIR/regsvr32" "$APP_DIR/reg" "$1/"
    chown -R "$2:$2" "$1"
}

# start AS MACHINE_DIR PROGRAM: AS is "root" or "user".
start() {
    local as=$1 machine=$2 program=$3 home="$WORK/home-$1"
    mkdir -p "$home/run"
    chmod 700 "$home/run"
    local -a envs=(env -i PATH=/usr/bin:/bin DISPLAY="$DISPLAY" HOME="$home" XDG_DATA_HOME="$home/data"
                   XDG_CONFIG_HOME="$home/config" XDG_RUNTIME_DIR="$home/run" SDL_AUDIODRIVER=dummy
                   SILBENWERKER_MACHINE_DIR="$machine" "${EXTRA_ENV[@]}")
    if [ "$as" = user ]; then
        chown -R "$USER_ID:$USER_ID" "$home"
        setpriv --reuid="$USER_ID" --regid="$USER_ID" --clear-groups "${envs[@]}" "$program" >"$WORK/app.log" 2>&1 &
    else
        "${envs[@]}" "$program" >"$WORK/app.log" 2>&1 &
    fi
    APP_PID=$!
}

# wait_window REGEX: the id of the first visible window whose name matches.
wait_window() {
    for _ in $(seq 1500); do
        local id
        id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1 || true)
        [ -n "$id" ] && { echo "$id"; return 0; }
        kill -0 "$APP_PID" 2>/dev/null || return 1
        sleep 0.02
    done
    return 1
}

stop() {
    kill "$APP_PID" 2>/dev/null || true
    wait "$APP_PID" 2>/dev/null || true
    APP_PID=""
}

# expect_caption MARKER: the main window opens with this marker ("" for none).
expect_caption() {
    local id title
    id=$(wait_window "Dr.Quendel") || fail "no main window"
    title=$(xdotool getwindowname "$id")
    case "$title" in
        " Dr.Quendel's Silbenwerker (Hiragana/Katakana)$1  v"*) ;;
        *) fail "caption '$title', expected marker '$1'" ;;
    esac
    echo "ok: caption '$title'"
    stop
}

M1="$WORK/machine-registered" M2="$WORK/machine-empty"
mkdir -p "$M2"   # root's, empty: a user can neither write nor find anything

# 1. root, fresh machine folder: machine-wide, " ^".
program_dir "$WORK/prog-root" root
start root "$M1" "$WORK/prog-root/silbenwerker"
expect_caption " ^"
[ -s "$M1/System32/UniBox10.ocx" ] && [ -s "$M1/System32/UniBoxVB12.ocx" ] || fail "pack files not in the system folder"
grep -qF "@=\"$M1/System32/UniBoxVB12.ocx\"" "$M1/HKEY_LOCAL_MACHINE.reg" || fail "no machine-wide registration"
grep -q '\.!Check' "$M1/HKEY_LOCAL_MACHINE.reg" && fail "probe value left behind"
[ -e "$WORK/prog-root/UniBox10.ocx" ] && fail "pack file in the program folder"

# 1b. The system folder rule, real starts as root: OS and WINDIR name the
# folder the packs go to, and the start makes it.
W="$WORK/windows"
mkdir -p "$W"
rule=0
for row in "OS=Linux|machine|System" "OS= windows_nt |machine|System32" "WINDIR=$W|$W|System32" \
           "WINDIR=$W OS=OS/2|$W|System"; do
    IFS='|' read -r vars base sub <<<"$row"
    rule=$((rule + 1))
    M="$WORK/machine-rule$rule"
    [ "$base" = machine ] && base="$M"
    EXTRA_ENV=()
    case "$vars" in
        "OS= windows_nt ") EXTRA_ENV=("OS= windows_nt ") ;;
        *) read -r -a EXTRA_ENV <<<"$vars" ;;
    esac
    start root "$M" "$WORK/prog-root/silbenwerker"
    expect_caption " ^"
    EXTRA_ENV=()
    [ -s "$base/$sub/UniBox10.ocx" ] && [ -s "$base/$sub/UniBoxVB12.ocx" ] || fail "$vars: pack files not in $base/$sub"
    grep -qF "@=\"$base/$sub/UniBox10.ocx\"" "$M/HKEY_LOCAL_MACHINE.reg" || fail "$vars: registration does not name $base/$sub"
    echo "ok: $vars -> $base/$sub"
done

# 2. user, writable program folder, no machine registration: per user, no marker.
program_dir "$WORK/prog-user" "$USER_ID"
start user "$M2" "$WORK/prog-user/silbenwerker"
expect_caption ""
[ -s "$WORK/prog-user/UniBox10.ocx" ] && [ -s "$WORK/prog-user/UniBoxVB12.ocx" ] || fail "pack files not in the program folder"
ls "$WORK/prog-user" | grep -qi '\.reg$' && fail "registry files left in the program folder"
grep -qF "@=\"$WORK/prog-user/UniBox10.ocx\"" "$WORK/home-user/data/silbenwerker/HKEY_CURRENT_USER.reg" ||
    fail "no per-user registration"
[ -z "$(ls -A "$M2")" ] || fail "the machine folder was written"
grep -E "reg:|regsvr32:|imported|Registered" "$WORK/app.log" && fail "the tools printed while the program ran them"

# 3. user, machine registration in place: " °", nothing installed.
program_dir "$WORK/prog-user2" "$USER_ID"
start user "$M1" "$WORK/prog-user2/silbenwerker"
expect_caption " °"
[ -e "$WORK/prog-user2/UniBox10.ocx" ] && fail "pack installed although registered machine-wide"

# 4. user, program folder not writable, no machine registration: the message, no window.
program_dir "$WORK/prog-locked" root
rm -rf "$WORK/home-user"
start user "$M2" "$WORK/prog-locked/silbenwerker"
id=$(wait_window "^ Silbenwerker - Fehler:$") || fail "no failure message"
xdotool search --onlyvisible --name "Dr.Quendel" >/dev/null 2>&1 && fail "main window shown"
echo "ok: failure message shown"
xdotool windowfocus --sync "$id" >/dev/null 2>&1 || true
xdotool key Return
end=$((SECONDS + 30))
while kill -0 "$APP_PID" 2>/dev/null && [ "$SECONDS" -lt "$end" ]; do sleep 0.02; done
kill -0 "$APP_PID" 2>/dev/null && fail "program still running after the message"
wait "$APP_PID" || fail "program ended with an error"
APP_PID=""
echo "ok: ended after the message"

# 5. cmake --install as root registers the pack machine-wide once.
M3="$WORK/machine-installed"
# Under umask 000 the machine files still get their own modes.
(umask 000; SILBENWERKER_MACHINE_DIR="$M3" cmake --install "$BUILD_DIR" --prefix "$WORK/inst") >"$WORK/install.log" 2>&1 ||
    { cat "$WORK/install.log"; fail "cmake --install"; }
modes=$(stat -c '%a' "$M3" "$M3/System32" "$M3/System32/UniBox10.ocx" "$M3/HKEY_LOCAL_MACHINE.reg" | tr '\n' ' ')
[ "$modes" = "755 755 644 644 " ] || fail "modes after the install: $modes"
grep -q "Control pack: registered" "$WORK/install.log" || { cat "$WORK/install.log"; fail "no registration at install"; }
grep -qF "@=\"$M3/System32/UniBox10.ocx\"" "$M3/HKEY_LOCAL_MACHINE.reg" || fail "install did not register"
rm -rf "$WORK/home-user"
start user "$M3" "$WORK/inst/bin/silbenwerker"
expect_caption " °"
echo "9 passed, 0 failed"
