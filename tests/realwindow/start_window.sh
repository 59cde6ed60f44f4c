#!/usr/bin/env bash
# The real program opens its window on a 1280x1024 screen: 965x615 at 32,32,
# with the design caption. Leaves a screenshot in the build folder.
BIN=$1
SHOTS=$2
WORK=$(mktemp -d)
source "$(dirname "$0")/xvfb_lib.sh"
trap 'stop_all; rm -rf "$WORK"' EXIT

start_xvfb 1280x1024
start_app
id=$(wait_window "Silbenwerker") || fail "window did not appear"
sleep 0.5
read -r x y w h < <(geometry "$id")
[ "$w $h" = "965 615" ] || fail "size $w x $h"
[ "$x $y" = "32 32" ] || fail "position $x,$y"
title=$(xdotool getwindowname "$id")
[ "$title" = " Dr.Quendel's Silbenwerker (Hiragana/Katakana)$START_MARKER  v1.30" ] || fail "caption '$title'"
mkdir -p "$SHOTS"
screenshot "$SHOTS/start-hiragana.png"
echo "1 passed, 0 failed"
