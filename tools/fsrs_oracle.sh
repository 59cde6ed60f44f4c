#!/bin/sh
# Regenerates tests/review/fsrs_oracle.tsv from ts-fsrs 6.0.1 (npm, MIT),
# installed into a temporary folder and checked against its known integrity.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
out=${1:-$here/../tests/review/fsrs_oracle.tsv}
integrity='sha512-0p24HPUDf1THvanl/pyq2p0jfst111BKl9lB9p7NiByHhwkEPtNOkBUd6YV2jxiucI8cD/X9DnrQs1PbcrOFmQ=='
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cd "$tmp"
echo '{"private":true,"type":"module"}' >package.json
npm install --no-save --no-audit --no-fund --loglevel=error ts-fsrs@6.0.1 >/dev/null
got=$(node -e 'const l=require("./node_modules/.package-lock.json");process.stdout.write(l.packages["node_modules/ts-fsrs"].integrity)')
if [ "$got" != "$integrity" ]; then
  echo "ts-fsrs 6.0.1: integrity $got, expected $integrity" >&2
  exit 1
fi
cp "$here/fsrs_oracle.mjs" oracle.mjs
node oracle.mjs >"$out"
echo "$(($(wc -l <"$out") - 1)) rows in $out"
