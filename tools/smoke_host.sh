#!/usr/bin/env bash
# Starts the real morvhost on a virtual display with a fresh profile, checks that its window
# "morvhost" appears at 1280 x 720 without the libraries that only later screens use, takes a
# screenshot, closes it and expects exit code 0.
# Usage: smoke_host.sh <bin dir> <work dir>
set -euo pipefail
if [ "${1:-}" != "--inner" ]; then
  rm -rf "$2"
  mkdir -p "$2/home"
  xvfb-run -a -s "-screen 0 1600x900x24 -dpi 96" bash "$0" --inner "$1" "$2"
  echo "smoke passed"
  exit 0
fi
bin=$(cd "$2" && pwd)
work=$(cd "$3" && pwd)

inner() {
  export HOME="$work/home" XDG_DATA_HOME="$work/home/data" XDG_CONFIG_HOME="$work/home/config"
  unset FIRESTORE_EMULATOR_HOST
  cd "$bin"
  ./morvhost >"$work/stdout.log" 2>"$work/stderr.log" &
  local pid=$!
  local id=""
  for _ in $(seq 1 200); do
    id=$(xdotool search --onlyvisible --name '^morvhost$' 2>/dev/null | head -n 1 || true)
    [ -n "$id" ] && break
    if ! kill -0 "$pid" 2>/dev/null; then
      echo "morvhost ended before showing its window"; cat "$work/stderr.log"; return 1
    fi
    sleep 0.1
  done
  if [ -z "$id" ]; then
    echo "no visible window named morvhost"; kill "$pid"; return 1
  fi
  sleep 0.5
  local size
  size=$(xwininfo -id "$id" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}')
  echo "window $id size $size"
  import -window root "$work/first_screen.png" || true
  # What only later screens use is loaded when they are opened, not at start.
  local eager
  eager=$(grep -o -E 'lib(Qt6(Charts|PrintSupport|Pdf|Network|OpenGLWidgets)|sqlite3|morvbarchart|morvprintpreview|morvlocalstore)[^/]*\.so[^ ]*' \
          "/proc/$pid/maps" | sort -u || true)
  if [ -n "$eager" ]; then
    echo "loaded at start, before any screen needs them:"; echo "$eager"; kill "$pid"; return 1
  fi
  kill -TERM "$pid"
  local code=0
  wait "$pid" || code=$?
  echo "exit code $code"
  [ "$size" = "1280x720" ] || { echo "expected 1280x720"; return 1; }
  [ "$code" -eq 0 ] || { cat "$work/stderr.log"; return 1; }
}
inner
