#!/bin/sh
# The real program in a real X server: the window opens, Start runs the animation and
# the picture moves; Stop halts it. Usage: WindowInXvfb.sh PATH/TO/velmorant [SHOT.png]
# Run under xvfb-run; with a second argument the first screenshot is kept there.
set -eu
Program=$1
Work=$(mktemp -d)
trap 'kill "$Pid" 2>/dev/null || true; rm -rf "$Work"' EXIT

"$Program" >"$Work/out.txt" 2>&1 &
Pid=$!
# A hidden 1x1 helper window comes first without --onlyvisible.
Window=$(timeout 30 xdotool search --sync --onlyvisible --name '^Form1$' | head -n1)
[ -n "$Window" ] || { echo "no window"; cat "$Work/out.txt"; exit 1; }
# The window asks for x = -1 as its frame's left edge; without a window manager that
# puts its first column off screen, where no screenshot sees it.
xdotool windowmove --sync "$Window" 0 118
sleep 0.5
Shot() { import -window "$Window" "$Work/$1.png"; }
Differ() { # number of pixels that differ between two shots
  compare -metric AE "$Work/$1.png" "$Work/$2.png" null: 2>&1 || true
}

Shot before
Size=$(identify -format '%wx%h' "$Work/before.png")
[ "$Size" = "796x380" ] || { echo "window is $Size, not 796x380"; exit 1; }

# Start, at the button's centre in the window's client area; steps come every second.
xdotool mousemove --window "$Window" 53 348 click 1
sleep 2.5
Shot running
Moved=$(Differ before running)
echo "pixels changed after Start: $Moved"
[ "$Moved" -gt 100 ] || { echo "the picture did not move"; exit 1; }

# Stop: the picture stands still.
xdotool mousemove --window "$Window" 53 348 click 1
sleep 1.2
Shot stopped1
sleep 1.5
Shot stopped2
Still=$(Differ stopped1 stopped2)
echo "pixels changed while stopped: $Still"
[ "$Still" -eq 0 ] || { echo "the picture moved after Stop"; exit 1; }
kill -0 "$Pid" || { echo "the program ended"; exit 1; }

# Fill on, the scroll bar to its fastest (its right arrow, 99 times), run for a moment and stop: the stator
# span is now filled in blue or red.
xdotool mousemove --window "$Window" 205 348 click 1
xdotool mousemove --window "$Window" 379 350 click --repeat 99 --delay 5 1
xdotool mousemove --window "$Window" 53 348 click 1
sleep 0.75
xdotool mousemove --window "$Window" 53 348 click 1
sleep 0.3
Shot filled
Filled=$(convert "$Work/filled.png" -fill black +opaque '#0000ff' -fill white -opaque '#0000ff' \
  -format '%[fx:round(mean*w*h)]' info:)
Red=$(convert "$Work/filled.png" -fill black +opaque '#ff0000' -fill white -opaque '#ff0000' \
  -format '%[fx:round(mean*w*h)]' info:)
echo "blue pixels: $Filled, red pixels: $Red"
[ $((Filled + Red)) -gt 2000 ] || { echo "no fill after Fill"; exit 1; }
[ $# -ge 2 ] && cp "$Work/filled.png" "$2"
kill -0 "$Pid" || { echo "the program ended"; exit 1; }
echo "ok"
