#!/bin/sh
# Whole-process figures: start to first picture, the full-turn GIF, and the peak memory
# of the renderer and of the window program running at full speed in a real X server.
# Usage: bench/measure-processes.sh [BUILD_DIR]   (needs hyperfine, xvfb-run, xdotool)
set -eu
Build=$(cd "${1:-build}" && pwd)
Work=$(mktemp -d)
trap 'rm -rf "$Work"' EXIT
export XDG_RUNTIME_DIR="$Work/xdg"
mkdir -m 700 "$XDG_RUNTIME_DIR"
cd "$Work"

echo "== start to first picture, and the full-turn GIF"
hyperfine -N -w 3 -r 20 \
  "$Build/velmorant-render initial --section $Work/initial.png" \
  "$Build/velmorant-render animation $Work/turn.gif"

echo "== peak memory of the renderer"
/usr/bin/time -f "initial:   %e s, max RSS %M KB" "$Build/velmorant-render" initial --section initial.png
/usr/bin/time -f "animation: %e s, max RSS %M KB" "$Build/velmorant-render" animation turn.gif 2>&1 |
  tail -n 1

echo "== peak memory of the window, 10 s at the fastest speed with Fill on"
cat >"$Work/window.sh" <<'SCRIPT'
#!/bin/sh
/usr/bin/time -f "window:    max RSS %M KB" "$1" 2>"$2" &
W=$(timeout 30 xdotool search --sync --onlyvisible --name '^Form1$' | head -n1)
xdotool windowmove --sync "$W" 0 118
xdotool mousemove --window "$W" 205 348 click 1
xdotool mousemove --window "$W" 379 350 click --repeat 99 --delay 5 1
xdotool mousemove --window "$W" 53 348 click 1
sleep 10
kill "$(xdotool getwindowpid "$W")"
wait
SCRIPT
chmod +x "$Work/window.sh"
xvfb-run -a -s "-screen 0 1280x1024x24" "$Work/window.sh" "$Build/velmorant" "$Work/window-time.txt"
grep "max RSS" "$Work/window-time.txt"
