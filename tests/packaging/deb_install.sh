#!/usr/bin/env bash
# The .deb on this machine as a new user meets it: installed with apt-get,
# /usr/bin/silbenwerker started by a normal user (no rights on the machine
# folder) opens the main window with the " °" marker, as the package
# registered the pack machine-wide; the window's WM_CLASS is the desktop
# entry's StartupWMClass; Alt+F4 closes it; a purge leaves nothing of the
# package behind. Runs under /tmp/silbenwerker-machine.lock and puts the
# machine back as it was, whatever fails.
# Usage: deb_install.sh BUILD_DIR CPACK
set -euo pipefail
build=$1 cpack=$2
[ "$(id -u)" -eq 0 ] || { echo "needs root (installs the package)"; exit 77; }
id=de.quillmere.Silbenwerker
machine=/var/lib/silbenwerker
work=$(mktemp -d "${TMPDIR:-/tmp}/sw-debinst.XXXXXX")
chmod 755 "$work"
XVFB_PID="" APP_PID="" installed=0 owns_machine=0 saved_machine=""

apt() { DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=300 -y -qq "$@"; }
restore() {
    [ -n "$APP_PID" ] && kill "$APP_PID" 2>/dev/null || true
    [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
    if [ $installed -eq 1 ] && dpkg-query -W -f='${Status}' silbenwerker 2>/dev/null | grep -qv 'not-installed'; then
        apt purge silbenwerker >/dev/null 2>&1 || dpkg --purge --force-all silbenwerker >/dev/null 2>&1 || true
    fi
    # The machine folder as it was before: the saved one, or none.
    if [ $owns_machine -eq 1 ]; then
        rm -rf "$machine"
        [ -n "$saved_machine" ] && mv "$saved_machine" "$machine"
    fi
    rm -rf "$work"
}
trap restore EXIT
fail() {
    echo "FAIL: $*" >&2
    [ -f "$work/app.log" ] && sed 's/^/  app: /' "$work/app.log" >&2
    exit 1
}

(cd "$build" && "$cpack" -G DEB -B "$work/deb" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; fail "cpack"; }
deb=$(ls "$work"/deb/*.deb)
files=$(dpkg-deb -c "$deb" | awk '{print substr($6, 2)}')

exec 9>/tmp/silbenwerker-machine.lock
flock 9
# Never overwrite or purge what someone else put on the machine.
dpkg-query -W -f='${Status}' silbenwerker 2>/dev/null | grep -q 'ok installed' &&
    fail "silbenwerker is already installed on this machine"
for f in /usr/bin/silbenwerker /usr/libexec/silbenwerker /usr/share/silbenwerker; do
    [ -e "$f" ] && fail "$f exists outside the package"
done
if [ -e "$machine" ]; then
    saved_machine=$machine.saved-by-test.$$
    mv "$machine" "$saved_machine"
fi
owns_machine=1

installed=1
apt install --no-install-recommends "$deb" >"$work/apt.log" 2>&1 || { cat "$work/apt.log"; fail "apt-get install"; }
hive=$machine/HKEY_LOCAL_MACHINE.reg
for p in UniBox10.ocx UniBoxVB12.ocx; do
    grep -qF "@=\"$machine/System32/$p\"" "$hive" 2>/dev/null || fail "$p not registered machine-wide after install"
done
before=$(cd "$machine" && find . -type f ! -name '.*.lock' -exec sha1sum {} + | sort)

# A normal user: an id that no account has, with a home of its own.
uid=54321
while getent passwd "$uid" >/dev/null; do uid=$((uid + 1)); done
home=$work/home
mkdir -p "$home/run"
chmod 700 "$home/run"
chown -R "$uid:$uid" "$home"
: >"$work/displayfd"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -dpi 96 -ac -nolisten tcp -noreset 3>"$work/displayfd" >/dev/null 2>&1 &
XVFB_PID=$!
# Deadlines, not counts of tries: generous, for a busy machine.
end=$((SECONDS + 30))
until [ -s "$work/displayfd" ] || [ "$SECONDS" -ge "$end" ]; do sleep 0.05; done
display=":$(head -n1 "$work/displayfd")"
export DISPLAY=$display
setpriv --reuid="$uid" --regid="$uid" --clear-groups \
    env -i PATH=/usr/bin:/bin DISPLAY="$display" HOME="$home" XDG_RUNTIME_DIR="$home/run" SDL_AUDIODRIVER=dummy \
    /usr/bin/silbenwerker >"$work/app.log" 2>&1 &
APP_PID=$!

win=""
for _ in $(seq 1500); do
    win=$(xdotool search --onlyvisible --name "Dr.Quendel" 2>/dev/null | head -n1 || true)
    [ -n "$win" ] && break
    kill -0 "$APP_PID" 2>/dev/null || break
    sleep 0.02
done
[ -n "$win" ] || { xdotool search --name . getwindowname %@ 2>/dev/null | sed 's/^/  window: /'; fail "no main window for a normal user"; }
title=$(xdotool getwindowname "$win")
case "$title" in
    " Dr.Quendel's Silbenwerker (Hiragana/Katakana) °  v"*) echo "ok: caption '$title'" ;;
    *) fail "caption '$title', expected the marker ' °'" ;;
esac
wmclass=$(xprop -id "$win" WM_CLASS | sed -n 's/^WM_CLASS(STRING) = "[^"]*", "\([^"]*\)"$/\1/p')
startup=$(sed -n 's/^StartupWMClass=//p' /usr/share/applications/$id.desktop)
[ -n "$wmclass" ] && [ "$wmclass" = "$startup" ] || fail "WM_CLASS class '$wmclass', desktop entry's StartupWMClass '$startup'"
echo "ok: WM_CLASS class '$wmclass' is the desktop entry's StartupWMClass"
[ -n "${SW_SCREENSHOT:-}" ] && import -window root "$SW_SCREENSHOT" 2>/dev/null

xdotool windowfocus --sync "$win" >/dev/null 2>&1 || true
xdotool key --clearmodifiers alt+F4
end=$((SECONDS + 30))
while kill -0 "$APP_PID" 2>/dev/null && [ "$SECONDS" -lt "$end" ]; do sleep 0.02; done
kill -0 "$APP_PID" 2>/dev/null && fail "still running after Alt+F4"
wait "$APP_PID" || fail "ended with an error after Alt+F4"
APP_PID=""
echo "ok: closed by Alt+F4"
grep -q '^Win.Left=' "$home/.config/Quillmere.ini" 2>/dev/null || fail "the user's settings were not saved at the close"
after=$(cd "$machine" && find . -type f ! -name '.*.lock' -exec sha1sum {} + | sort)
[ "$before" = "$after" ] || fail "the normal user's start changed the machine folder"

apt purge silbenwerker >"$work/apt.log" 2>&1 || { cat "$work/apt.log"; fail "apt-get purge"; }
installed=0
dpkg-query -W -f='${Status}' silbenwerker 2>/dev/null | grep -q 'ok installed\|config-files' && fail "package still known to dpkg"
[ -e "$machine" ] && fail "purge left $machine"
left=""
while read -r f; do
    [ -z "$f" ] && continue
    # Folders the package shares with the system stay.
    [ -d "$f" ] && [ -n "$(ls -A "$f" 2>/dev/null)" ] && ! grep -q silbenwerker <<<"$f" && continue
    [ -e "$f" ] || [ -L "$f" ] && left+=" $f"
done <<<"$files"
[ -z "$left" ] || fail "left after purge:$left"
echo "ok: purged, nothing of the package left"
