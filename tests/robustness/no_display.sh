#!/bin/sh
# The program without a graphical display: one line that says so, exit 1,
# whether no display is named or the named one does not answer.
set -u
program=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
expected='Silbenwerker: Keine grafische Anzeige gefunden. / No graphical display found.'
fail=0
for display in unset :987654; do
    if [ "$display" = unset ]; then
        env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM HOME="$work" XDG_CONFIG_HOME="$work/config" \
            timeout 20 "$program" >"$work/out" 2>"$work/err"
    else
        env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY="$display" HOME="$work" XDG_CONFIG_HOME="$work/config" \
            timeout 20 "$program" >"$work/out" 2>"$work/err"
    fi
    rc=$?
    if [ "$rc" -ne 1 ] || [ -s "$work/out" ] || [ "$(cat "$work/err")" != "$expected" ]; then
        echo "DISPLAY $display: exit $rc, stdout: $(cat "$work/out"), stderr: $(cat "$work/err")"
        fail=1
    fi
done
[ -e "$work/config/Quillmere.ini" ] && { echo "a settings file was written"; fail=1; }
exit $fail
