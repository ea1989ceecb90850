#!/bin/sh
# Runs a command on an X server and a D-Bus session of its own, with the accessibility bus
# started: what Qt needs before it hands accessibility events on. Xvfb picks a free display
# itself and names it once it serves, so parallel runs never race for one.
dir=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$dir/display" 2>"$dir/xvfb.log" &
server=$!
trap 'kill "$server" 2>/dev/null; wait "$server"; rm -rf "$dir"' EXIT
until [ -s "$dir/display" ]; do
  if ! kill -0 "$server" 2>/dev/null; then
    cat "$dir/xvfb.log" >&2
    exit 1
  fi
  sleep 0.1
done
DISPLAY=":$(cat "$dir/display")" dbus-run-session -- \
  sh -c '/usr/libexec/at-spi-bus-launcher --launch-immediately & exec "$@"' sh "$@"
