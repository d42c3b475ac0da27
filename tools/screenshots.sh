#!/usr/bin/env bash
# Takes screenshots of the home screen, the self-check form, the reading screens (summary, history,
# bar chart), the history's delete-all dialog and the report screen of the real morvhost on a
# virtual display and saves them, about 640 px wide, under docs/ (home, checkin, summary, history,
# dialog, charts, report). Builds nothing: give it the folder that holds morvhost (default
# build/default/bin). The host runs on a private profile, seeded with a store session and a few
# records, which is removed at the end; the user's own profile is never touched.
# Needs xvfb-run, xdotool and ImageMagick (import, convert).
# Usage: tools/screenshots.sh [bin dir]
set -euo pipefail

# On the virtual display: starts the host on the seeded profile, opens each reading screen from the
# home screen, saves its picture and goes back.
take_shots() {
  export HOME="$work/home" XDG_DATA_HOME="$work/home/.local/share" XDG_CONFIG_HOME="$work/home/.config"
  export MORV_NO_ANIMATIONS=1
  unset FIRESTORE_EMULATOR_HOST
  cd "$bin"
  ./morvhost >"$work/stdout.log" 2>"$work/stderr.log" &
  local pid=$! id=""
  for _ in $(seq 1 200); do
    id=$(xdotool search --onlyvisible --name '^morvhost$' 2>/dev/null | head -n 1 || true)
    [ -n "$id" ] && break
    kill -0 "$pid" 2>/dev/null || { echo "morvhost ended early"; cat "$work/stderr.log"; return 1; }
    sleep 0.1
  done
  [ -n "$id" ] || { echo "no window named morvhost"; kill "$pid"; return 1; }
  xdotool windowmove "$id" 0 0
  sleep 1

  # The home screen's cards at 1280 x 720, from the top: self-check (y 153), summary (276),
  # history (351), chart (426), report (501). The back arrow sits at the top left of the app bar.
  shot() {  # <y of the card> <name>
    xdotool mousemove --window "$id" 640 "$1" click 1
    sleep 1.5
    xdotool mousemove --window "$id" 1270 710
    sleep 0.3
    import -window "$id" "$work/$2.png"
    convert "$work/$2.png" -resize 640x "$docs/$2.png"
    xdotool mousemove --window "$id" 26 32 click 1
    sleep 0.8
  }
  xdotool mousemove --window "$id" 1270 710
  import -window "$id" "$work/home.png"
  convert "$work/home.png" -resize 640x "$docs/home.png"
  shot 153 checkin
  shot 276 summary
  shot 351 history
  # The delete-all question over the history, reached from the keyboard: the scrim, the dialog and
  # the focus ring on its first button. Escape closes it without an answer.
  xdotool mousemove --window "$id" 640 351 click 1
  sleep 1.5
  xdotool mousemove --window "$id" 1252 32 click 1
  sleep 0.8
  xdotool mousemove --window "$id" 1270 710 key --window "$id" Tab
  sleep 0.5
  import -window "$id" "$work/dialog.png"
  convert "$work/dialog.png" -resize 640x "$docs/dialog.png"
  xdotool key --window "$id" Escape
  sleep 0.5
  xdotool mousemove --window "$id" 26 32 click 1
  sleep 0.8
  shot 426 charts
  shot 501 report
  kill -TERM "$pid"
  wait "$pid" || true
}
if [ "${1:-}" = "--on-display" ]; then
  take_shots
  exit 0
fi

root=$(cd "$(dirname "$0")/.." && pwd)
bin=$(cd "${1:-$root/build/default/bin}" && pwd)
[ -x "$bin/morvhost" ] || { echo "no morvhost in $bin: build it first" >&2; exit 1; }
docs="$root/docs"
mkdir -p "$docs"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The preferences file of the host (see platform/preferences): one JSON object of texts, in the
# folder named by the host's company and product names. The record list is a JSON text inside it.
version_name() { sed -n "s/^#define $1 \"\(.*\)\"\$/\1/p" "$root/host/version_info.h"; }
prefs="$work/home/.local/share/$(version_name MORV_COMPANY_NAME)/$(version_name MORV_PRODUCT_NAME)"
mkdir -p "$prefs"
record() {  # createdAt, ten scores, tags as a JSON array
  local s=($2)
  printf '{\\"createdAt\\":\\"%s\\",\\"scores\\":{\\"attitude\\":%s,\\"cleaning\\":%s,' "$1" "${s[0]}" "${s[1]}"
  printf '\\"hygiene\\":%s,\\"communication\\":%s,\\"speed\\":%s,\\"accuracy\\":%s,' "${s[2]}" "${s[3]}" "${s[4]}" "${s[5]}"
  printf '\\"stock\\":%s,\\"cashier\\":%s,\\"prep\\":%s,\\"safety\\":%s},\\"tags\\":%s}' \
    "${s[6]}" "${s[7]}" "${s[8]}" "${s[9]}" "$3"
}
records="[$(record 2025-11-17T18:05:12.000 "4.0 5.0 4.0 3.0 4.0 5.0 3.0 4.0 4.0 5.0" '[\"フロア\",\"レジ\",\"ピーク\"]'),\
$(record 2025-11-16T09:41:30.000 "3.0 4.0 4.0 3.0 2.0 4.0 3.0 3.0 4.0 4.0" '[\"オープン\"]'),\
$(record 2025-11-15T21:58:03.000 "5.0 4.0 5.0 4.0 3.0 4.0 4.0 5.0 3.0 4.0" '[]'),\
$(record 2025-11-14T13:20:45.000 "3.0 3.0 4.0 5.0 3.0 3.0 2.0 4.0 3.0 4.0" '[\"キッチン\",\"指導\"]'),\
$(record 2025-11-13T07:02:10.000 "4.0 5.0 5.0 4.0 4.0 4.0 4.0 4.0 5.0 5.0" '[\"清掃強化\"]')]"
cat >"$prefs/shared_preferences.json" <<EOF
{"store_id":"local-demo","store_code":"MRV-7QK4","user_name":"佐藤","user_role":"manager","morv_records_v1":"$records"}
EOF

export work bin docs
# xvfb-run runs its command through sh, which drops exported shell functions: this script runs
# itself again on the display instead.
xvfb-run -a -s "-screen 0 1280x720x24 -dpi 96" bash "$0" --on-display
ls -l "$docs"/{home,checkin,summary,history,dialog,charts,report}.png
