#!/usr/bin/env bash
# Installs what is missing, builds, and starts morvhost. Without a display it starts it on a
# virtual one, saves a screenshot of the first screen to build/first_screen.png and closes it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default
bin=build/default/bin
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  cd "$bin" && exec ./morvhost "$@"
fi
shot="$PWD/build/first_screen.png"
xvfb-run -a -s "-screen 0 1600x900x24 -dpi 96" bash -c '
  cd "'"$bin"'" || exit 1
  ./morvhost &
  pid=$!
  for _ in $(seq 1 100); do
    xdotool search --onlyvisible --name "^morvhost$" >/dev/null 2>&1 && break
    sleep 0.1
  done
  sleep 1
  import -window root "'"$shot"'"
  kill -TERM $pid; wait $pid'
echo "No display here: morvhost ran on a virtual display; its first screen is in $shot"
