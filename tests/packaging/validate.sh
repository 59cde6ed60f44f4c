#!/usr/bin/env bash
# The desktop entry and the AppStream metainfo pass their validators, with no
# warnings either: desktops skip or misfile entries that only warn.
# Usage: validate.sh PACKAGING_DIR
set -euo pipefail
dir=$1
id=de.quillmere.Silbenwerker

out=$(desktop-file-validate "$dir/$id.desktop" 2>&1) || { echo "$out"; exit 1; }
if [ -n "$out" ]; then
  echo "desktop-file-validate:"; echo "$out"; exit 1
fi

appstreamcli validate --no-net --explain "$dir/$id.metainfo.xml"
echo "both validators accept the files"
