#!/usr/bin/env bash
# `cmake --install` into a scratch root puts the program, its desktop entry,
# metainfo and icons where a Debian desktop looks, and the pieces refer to
# each other by the right names.
# Usage: install_layout.sh BUILD_DIR CMAKE
set -euo pipefail
build=$1 cmake=$2
id=de.quillmere.Silbenwerker
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT

DESTDIR=$root "$cmake" --install "$build" --prefix /usr >"$root.log" 2>&1 || { cat "$root.log"; rm -f "$root.log"; exit 1; }
rm -f "$root.log"
share=$root/usr/share
fail=0
bad() { echo "FAIL: $*"; fail=1; }

[ -x "$root/usr/bin/silbenwerker" ] || bad "usr/bin/silbenwerker missing or not executable"
# The tools live beside the real program, not on PATH, where wine's regsvr32 may stand.
private=$root/usr/libexec/silbenwerker
[ "$(readlink -f "$root/usr/bin/silbenwerker")" = "$private/silbenwerker" ] || bad "usr/bin/silbenwerker does not lead to $private"
for tool in regsvr32 reg; do
  [ -x "$private/$tool" ] || bad "$tool missing beside the program"
  [ -e "$root/usr/bin/$tool" ] && bad "$tool installed on PATH"
done
desktop=$share/applications/$id.desktop
[ -f "$desktop" ] || bad "desktop entry missing"
[ -f "$share/metainfo/$id.metainfo.xml" ] || bad "metainfo missing"

# Width and height from the PNG header (IHDR at bytes 16..23).
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{printf "%dx%d", $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8}'; }
for s in 16 22 24 32 48 64 128 256; do
  png=$share/icons/hicolor/${s}x${s}/apps/$id.png
  if [ ! -f "$png" ]; then bad "icon ${s}x${s} missing"; continue; fi
  got=$(png_size "$png")
  [ "$got" = "${s}x${s}" ] || bad "icon in ${s}x${s} is $got"
done
[ -f "$share/icons/hicolor/scalable/apps/$id.svg" ] || bad "scalable icon missing"

if [ -f "$desktop" ]; then
  # The entry's own Exec and those of its actions.
  for exe in $(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop"); do
    [ -x "$root/usr/bin/$exe" ] || bad "Exec=$exe is not an installed program"
  done
  icon=$(sed -n 's/^Icon=//p' "$desktop")
  [ -f "$share/icons/hicolor/48x48/apps/$icon.png" ] || bad "Icon=$icon has no installed icon"
fi

# AppStream's own check of the tree: metainfo, its desktop entry and icons.
appstreamcli validate-tree --no-net "$root/usr" || bad "appstreamcli validate-tree"

[ $fail -eq 0 ] || { echo "installed files:"; (cd "$root" && find . -type f | sort); exit 1; }
echo "install layout ok"
