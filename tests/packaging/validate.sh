#!/usr/bin/env bash
# The desktop entry and the AppStream metainfo pass their validators, with no
# warnings either: desktops skip or misfile entries that only warn.
# Usage: validate.sh PACKAGING_DIR PROJECT_VERSION
set -euo pipefail
dir=$1 version=$2
id=de.quillmere.Silbenwerker

out=$(desktop-file-validate "$dir/$id.desktop" 2>&1) || { echo "$out"; exit 1; }
if [ -n "$out" ]; then
  echo "desktop-file-validate:"; echo "$out"; exit 1
fi

appstreamcli validate --no-net --explain "$dir/$id.metainfo.xml"

# Software centres show the newest release entry as the version: it must be
# the one being built.
newest=$(grep -o '<release version="[^"]*"' "$dir/$id.metainfo.xml" | head -n1 | cut -d'"' -f2)
if [ "$newest" != "$version" ]; then
  echo "metainfo's newest release is '$newest', the project is $version"; exit 1
fi
echo "both validators accept the files"
