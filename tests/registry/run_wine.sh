#!/usr/bin/env bash
# Runs a Windows test program under Wine in a fresh, throw-away prefix.
# Usage: run_wine.sh WINE64 PROGRAM.exe [ARGS...]
set -u
wine=$1
shift
prefix=$(mktemp -d "${TMPDIR:-/tmp}/sw-wine.XXXXXX")
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
"$wine" "$@" 2> >(grep -v -e 'rundll32.exe' -e 'has been updated' >&2)
rc=$?
server=$(dirname "$wine")/wineserver
[ -x "$server" ] || server=wineserver
"$server" -k >/dev/null 2>&1
"$server" -w >/dev/null 2>&1
# The server's socket folder, named by the prefix's device and inode,
# outlives it in a wine-XXXXXX folder of its own: remove ours, and that
# folder once nothing else is left in it (other runs may share /tmp).
socket="server-$(stat -c %D "$prefix")-$(printf '%x' "$(stat -c %i "$prefix")")"
for dir in "${TMPDIR:-/tmp}"/wine-* /tmp/wine-*; do
    [ -d "$dir/$socket" ] && [ -O "$dir" ] || continue
    rm -rf "${dir:?}/$socket"
    rmdir "$dir" 2>/dev/null
done
for dir in "${TMPDIR:-/tmp}"/wine-* /tmp/wine-*; do
    [ -e "$dir/$socket" ] && { echo "left behind: $dir/$socket" >&2; rc=1; }
done
rm -rf "$prefix"
exit $rc
