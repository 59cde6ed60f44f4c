#!/usr/bin/env bash
# cpack builds a .deb whose control data names the libraries, fonts and Qt
# texts the program needs, that holds the installed files under /usr and that
# carries the postinst hook.
# Usage: deb_package.sh BUILD_DIR CPACK
set -euo pipefail
build=$1 cpack=$2
id=de.quillmere.Silbenwerker
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

(cd "$build" && "$cpack" -G DEB -B "$out" >"$out/cpack.log" 2>&1) || { cat "$out/cpack.log"; exit 1; }
debs=("$out"/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "expected one .deb, got: ${debs[*]}"; cat "$out/cpack.log"; exit 1; }
deb=${debs[0]}
fail=0
bad() { echo "FAIL: $*"; fail=1; }

[ "$(dpkg-deb -f "$deb" Package)" = silbenwerker ] || bad "package name"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for p in libc6 libqt6core6 libqt6gui6 libqt6widgets6 libsdl2-mixer-2.0-0 \
         fonts-noto-cjk fonts-ipafont fonts-motoya-l-maruberi fonts-klee fonts-sawarabi-mincho \
         fonts-kouzan-mouhitsu fonts-seto fonts-comic-neue fonts-wine fonts-dejavu-core \
         qt6-translations-l10n; do
  # A name of its own in the list, with or without a version.
  grep -Eq "(^|, )$p( \(|,|$)" <<<"$depends" || bad "Depends lacks $p"
done

files=$(dpkg-deb -c "$deb" | awk '{print $6}')
for f in ./usr/bin/silbenwerker ./usr/share/applications/$id.desktop ./usr/share/metainfo/$id.metainfo.xml \
         ./usr/share/icons/hicolor/32x32/apps/$id.png ./usr/share/icons/hicolor/scalable/apps/$id.svg; do
  grep -qxF "$f" <<<"$files" || bad "package lacks $f"
done
stray=$(grep -vE '^\./(usr/?|usr/.*)?$' <<<"$files" || true)
[ -z "$stray" ] || bad "files outside /usr: $stray"

dpkg-deb -e "$deb" "$out/control"
[ -x "$out/control/postinst" ] || bad "postinst missing or not executable"
grep -q '/usr/share/silbenwerker/postinst.d' "$out/control/postinst" 2>/dev/null || bad "postinst does not run the hook folder"

[ $fail -eq 0 ] || { dpkg-deb -I "$deb"; echo "$files"; exit 1; }
echo "package ok: $(basename "$deb")"
