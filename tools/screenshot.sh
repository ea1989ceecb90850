#!/usr/bin/env bash
# Takes the README's picture, docs/screenshot.png: the program's window on an X server of its
# own, after fetching a small page from a web server on this machine.
#
# Needs a build (bash scripts/run.sh makes one) and Debian's xvfb, openbox, xdotool,
# x11-utils, imagemagick and python3.
#
# Usage: bash tools/screenshot.sh [path of the program, build/src/main_window/quibbet by default]
set -euo pipefail
cd "$(dirname "$0")/.."

program=$(realpath "${1:-build/src/main_window/quibbet}")
out=docs/screenshot.png

for tool in Xvfb openbox xdotool xdpyinfo import python3; do
  command -v "$tool" >/dev/null ||
    { echo "$tool is missing: apt-get install xvfb openbox xdotool x11-utils imagemagick python3" >&2; exit 1; }
done
[ -x "$program" ] || { echo "no program at $program: build it first" >&2; exit 1; }

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# Waits up to 30 seconds for a command to succeed.
wait_for() {
  for _ in $(seq 300); do "$@" >/dev/null 2>&1 && return 0; sleep 0.1; done
  echo "gave up waiting for: $*" >&2
  return 1
}

mkdir -p "$work/site" "$work/home"
cat >"$work/site/index.html" <<'EOF'
<!DOCTYPE html>
<html lang="en">
<head>
  <meta charset="utf-8">
  <title>Café Quibbet</title>
  <link rel="stylesheet" href="style.css">
</head>
<body>
  <h1>Café Quibbet</h1>
  <p>Fresh bread, strong coffee and crème brûlée every morning.</p>
  <ul>
    <li><a href="menu.html">Today's menu</a></li>
    <li><a href="hours.html">Opening hours</a></li>
  </ul>
</body>
</html>
EOF

python3 -u -m http.server 0 --bind 127.0.0.1 --directory "$work/site" >"$work/http.log" 2>&1 &
pids+=($!)
wait_for grep -q ' port ' "$work/http.log"
port=$(sed -n 's/.* port \([0-9]*\) .*/\1/p' "$work/http.log" | head -n 1)

exec 3< <(Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp 2>"$work/xvfb.log")
pids+=($!)
read -r -t 30 display <&3
export DISPLAY=":$display" HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config"
export XDG_CACHE_HOME="$work/home/.cache" XDG_RUNTIME_DIR="$work/home" QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY XAUTHORITY
wait_for xdpyinfo

# The window manager draws the title bar that the picture shows.
openbox --sm-disable >"$work/openbox.log" 2>&1 &
pids+=($!)
wait_for xprop -root _OPENBOX_PID

"$program" >"$work/quibbet.log" 2>&1 &
pids+=($!)
wait_for xdotool search --onlyvisible --name '^Vantrope$'
window=$(xdotool search --onlyvisible --name '^Vantrope$' | head -n 1)
menu_bar=$(($(xdotool getwindowgeometry --shell "$window" | sed -n 's/^HEIGHT=//p') - 758))

# Replace the address and click Retrieve HTML, at their places in form1.ui.
xdotool mousemove --window "$window" 416 $((116 + menu_bar)) click 1 key ctrl+a
xdotool type --delay 10 "http://127.0.0.1:$port/index.html"
xdotool mousemove --window "$window" 688 $((652 + menu_bar)) click 1
wait_for grep -q 'GET /index.html' "$work/http.log"
# Out of the picture, and a moment for the window to paint the text.
xdotool mousemove 1270 1010
sleep 1

mkdir -p docs
import -frame -window "$window" "$out"
echo "wrote $out"
