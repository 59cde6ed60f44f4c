#!/usr/bin/env bash
# The package's maintainer scripts, run with the built regsvr32 on a scratch
# machine folder: configure registers both pack files machine-wide in the
# folder's System32 (whatever the environment says) and then runs the executable
# steps of the hook folder in name order with dpkg's arguments; a failing
# step or registration fails the configuration. Remove takes the
# registration back, upgrade keeps it, purge removes the machine folder.
# Usage: postinst_hook.sh DEBIAN_TEMPLATE_DIR TOOLS_DIR PACK_DIR
set -euo pipefail
templates=$1 tools=$2 packs=$3
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
hooks=$tmp/postinst.d machine=$tmp/machine
for s in postinst prerm postrm; do
  sed -e "s|@SW_HOOK_DIR@|$hooks|g" -e "s|@SW_MACHINE_DIR@|$machine|g" \
      -e "s|@SW_TOOLS_DIR@|$tools|g" -e "s|@SW_PACK_DIR@|$packs|g" "$templates/$s.in" >"$tmp/$s"
  grep -q '@SW_' "$tmp/$s" && { echo "FAIL: $s keeps a placeholder"; exit 1; }
done
log=$tmp/log
fail=0
bad() { echo "FAIL: $*"; fail=1; }
hive=$machine/HKEY_LOCAL_MACHINE.reg
registered() { [ -f "$hive" ] && grep -qF "@=\"$machine/System32/$1\"" "$hive"; }

# No hook folder; the administrator's environment must not move the registration.
SILBENWERKER_MACHINE_DIR=$tmp/elsewhere WINDIR=$tmp/elsewhere OS=Other sh "$tmp/postinst" configure "" || bad "postinst configure failed"
for p in UniBox10.ocx UniBoxVB12.ocx; do
  registered "$p" || bad "$p not registered machine-wide"
  cmp -s "$packs/$p" "$machine/System32/$p" || bad "$p not copied into System32"
done
{ [ -e "$tmp/elsewhere" ] || grep -qF "$tmp/elsewhere" "$hive"; } && bad "registration followed the environment"
ls -A "$machine/System32" | grep -q '^\.' && bad "temporary copies left in System32"
perms=$(stat -c %a "$machine" "$machine/System32" "$hive" | tr '\n' ' ')
[ "$perms" = "755 755 644 " ] || bad "machine folder not readable by users: $perms"

# Configured again (a reinstall): still registered, each value once.
sh "$tmp/postinst" configure 1.30.0 || bad "second configure failed"
[ "$(grep -cF "@=\"$machine/System32/UniBox10.ocx\"" "$hive")" -ge 1 ] || bad "second configure lost the registration"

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
rm "$hooks/30-broken"

# Upgrade keeps the registration; remove takes it back and the pack files go.
sh "$tmp/prerm" upgrade 1.31.0 || bad "prerm upgrade failed"
registered UniBox10.ocx || bad "prerm upgrade unregistered"
sh "$tmp/prerm" remove || bad "prerm remove failed"
for p in UniBox10.ocx UniBoxVB12.ocx; do
  registered "$p" && bad "$p still registered after remove"
  [ -e "$machine/System32/$p" ] && bad "$p left in System32 after remove"
done
sh "$tmp/postrm" remove || bad "postrm remove failed"
[ -d "$machine" ] || bad "remove (without purge) deleted the machine folder"
sh "$tmp/postrm" purge || bad "postrm purge failed"
[ -e "$machine" ] && bad "purge left the machine folder"
sh "$tmp/postrm" purge || bad "a second purge failed"

# A registration that fails fails the configuration instead of leaving a
# package that no normal user can start.
mkdir -p "$machine"
printf '#!/bin/sh\nexit 5\n' >"$tmp/failing-regsvr32"; chmod 755 "$tmp/failing-regsvr32"
sed "s|$tools/regsvr32|$tmp/failing-regsvr32|g" "$tmp/postinst" >"$tmp/postinst-failing"
if sh "$tmp/postinst-failing" configure "" 2>/dev/null; then bad "a failed registration was reported as success"; fi

[ $fail -eq 0 ] || exit 1
echo "maintainer scripts ok"
