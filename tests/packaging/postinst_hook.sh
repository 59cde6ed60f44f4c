#!/usr/bin/env bash
# The package's postinst runs the executable steps of its hook folder in name
# order with dpkg's arguments, only on configure, and fails when a step fails.
# Usage: postinst_hook.sh POSTINST_TEMPLATE
set -euo pipefail
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
hooks=$tmp/postinst.d
sed "s|@SW_HOOK_DIR@|$hooks|g" "$1" >"$tmp/postinst"
log=$tmp/log
fail=0
bad() { echo "FAIL: $*"; fail=1; }

# No hook folder at all: nothing to do.
sh "$tmp/postinst" configure "" || bad "postinst fails without a hook folder"

mkdir "$hooks"
step() { printf '#!/bin/sh\necho "%s $*" >>%s\n%s\n' "$1" "$log" "${3:-}" >"$hooks/$1"; chmod "$2" "$hooks/$1"; }
step 20-second 755
step 10-first 755
step 15-plain-file 644
sh "$tmp/postinst" configure 1.29.0 || bad "postinst failed"
expected=$'10-first configure 1.29.0\n20-second configure 1.29.0'
[ "$(cat "$log")" = "$expected" ] || bad "steps ran as: $(cat "$log")"

: >"$log"
sh "$tmp/postinst" abort-upgrade 1.29.0 || bad "postinst abort-upgrade failed"
[ ! -s "$log" ] || bad "steps ran on abort-upgrade"

step 30-broken 755 "exit 3"
if sh "$tmp/postinst" configure "" 2>/dev/null; then bad "a failing step was reported as success"; fi

[ $fail -eq 0 ] || exit 1
echo "postinst hook ok"
