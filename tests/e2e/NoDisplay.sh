#!/bin/sh
# Without a display the program says so and writes a full turn as a GIF, printing its path.
# Usage: NoDisplay.sh PATH/TO/velmorant
set -eu
Work=$(mktemp -d)
trap 'rm -rf "$Work"' EXIT
cd "$Work"
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$1" >out.txt 2>err.txt
grep -q "no display" err.txt || { echo "no word of the missing display:"; cat err.txt; exit 1; }
[ "$(cat out.txt)" = "$Work/velmorant-animation.gif" ] || { echo "path not printed:"; cat out.txt; exit 1; }
Info=$(gifsicle --info velmorant-animation.gif)
echo "$Info" | grep -q "144 images" || { echo "not a full turn: $Info"; exit 1; }
echo "$Info" | grep -q "loop forever" || { echo "does not loop: $Info"; exit 1; }
echo ok
