#!/usr/bin/env bash
# cpack builds a .deb whose control data names the libraries, fonts and Qt
# texts the program needs, that holds the installed files under /usr and that
# carries the maintainer scripts and Debian policy's documentation.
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
for p in libc6 libqt6core6 libqt6gui6 libqt6widgets6 libsdl2-2.0-0 libzinnia0 \
         fonts-noto-cjk fonts-ipafont fonts-motoya-l-maruberi fonts-klee fonts-sawarabi-mincho \
         fonts-kouzan-mouhitsu fonts-seto fonts-comic-neue fonts-wine fonts-dejavu-core \
         qt6-translations-l10n; do
  # A name of its own in the list, with or without a version.
  grep -Eq "(^|, )$p( \(|,|$)" <<<"$depends" || bad "Depends lacks $p"
done

files=$(dpkg-deb -c "$deb" | awk '{print $6}')
for f in ./usr/bin/silbenwerker ./usr/share/applications/$id.desktop ./usr/share/metainfo/$id.metainfo.xml \
         ./usr/share/icons/hicolor/32x32/apps/$id.png ./usr/share/icons/hicolor/scalable/apps/$id.svg \
         ./usr/share/silbenwerker/pack/UniBox10.ocx ./usr/share/silbenwerker/pack/UniBoxVB12.ocx \
         ./usr/share/doc/silbenwerker/copyright ./usr/share/doc/silbenwerker/changelog.gz; do
  grep -qxF "$f" <<<"$files" || bad "package lacks $f"
done
stray=$(grep -vE '^\./(usr/?|usr/.*)?$' <<<"$files" || true)
[ -z "$stray" ] || bad "files outside /usr: $stray"

dpkg-deb -e "$deb" "$out/control"
[ -x "$out/control/postinst" ] || bad "postinst missing or not executable"
grep -q '/usr/share/silbenwerker/postinst.d' "$out/control/postinst" 2>/dev/null || bad "postinst does not run the hook folder"
for s in postinst prerm postrm; do
  [ -x "$out/control/$s" ] || { bad "$s missing or not executable"; continue; }
  grep -q '@SW_' "$out/control/$s" && bad "$s keeps a placeholder"
  sh -n "$out/control/$s" || bad "$s is not valid sh"
done
grep -q '/usr/libexec/silbenwerker/regsvr32' "$out/control/postinst" || bad "postinst does not use the installed regsvr32"

# Debian policy: docs as plain files readable by all; the changelog is the
# package's own, compressed without a name or time stamp.
dpkg-deb -x "$deb" "$out/root"
doc=$out/root/usr/share/doc/silbenwerker
[ "$(stat -c %a "$doc/copyright" "$doc/changelog.gz" 2>/dev/null | tr '\n' ' ')" = "644 644 " ] || bad "doc files not mode 644"
if [ -f "$doc/changelog.gz" ]; then
  [ "$(od -An -tu1 -j4 -N4 "$doc/changelog.gz" | tr -d ' ')" = 0000 ] || bad "changelog.gz carries a time stamp"
  changes=$(zcat "$doc/changelog.gz" | dpkg-parsechangelog -l - 2>&1) || bad "changelog does not parse: $changes"
  [ "$(sed -n 's/^Version: //p' <<<"$changes")" = "$(dpkg-deb -f "$deb" Version)" ] || bad "changelog's newest version is not the package's"
fi
# The machine-readable copyright format, checked by python3-debian's strict parser.
/usr/bin/python3 - "$doc/copyright" <<'PY' || bad "copyright is not machine-readable"
import sys
from debian.copyright import Copyright
with open(sys.argv[1]) as f:
    c = Copyright(f, strict=True)
paras = list(c.all_files_paragraphs())
assert paras and paras[0].files == ('*',), 'no Files: * paragraph first'
for p in paras:
    assert p.copyright and p.license, p.files
    # A short name alone needs its text in the paragraph or a License paragraph.
    if not p.license.text:
        assert any(l.license.synopsis == p.license.synopsis for l in c.all_license_paragraphs()), p.license.synopsis
PY

[ $fail -eq 0 ] || { dpkg-deb -I "$deb"; echo "$files"; exit 1; }
echo "package ok: $(basename "$deb")"
