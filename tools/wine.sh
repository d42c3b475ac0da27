#!/usr/bin/env bash
# The Wine session under which the Windows build's tests run: a private prefix, a virtual display
# of its own and a wineserver that lives from the first test to the last. ctest starts and stops
# it (the tests wine_session_start and wine_session_stop) and runs every test program through
# "run".
#
#   tools/wine.sh start <state folder>
#   tools/wine.sh run <state folder> <program.exe> [arguments...]
#   tools/wine.sh stop <state folder>
#
# With MORV_WINE_FILE_SIZE_LIMIT=<bytes> (a multiple of 1024), "run" limits the size of every file
# that the program writes: a write past it is cut short and the next one fails, as on a full disk.
#
# A missing Wine or Xvfb is an error, never a reason to skip.
set -euo pipefail

WINE=${MORV_WINE:-/usr/lib/wine/wine64}
WINESERVER=${MORV_WINESERVER:-/usr/lib/wine/wineserver}

fail() {
  echo "wine.sh: $*" >&2
  exit 1
}

[ $# -ge 2 ] || fail "usage: wine.sh start|run|stop <state folder> [program arguments...]"
command=$1
state=$(realpath -m "$2")
shift 2

export WINEPREFIX="$state/prefix"
export WINEDEBUG=-all
# No .NET and no browser engine: nothing here needs them, and their installers would ask.
export WINEDLLOVERRIDES="mscoree,mshtml="

need_wine() {
  [ -x "$WINE" ] ||
    fail "Wine is missing ($WINE): run tools/install-deps.sh (Debian package wine64)"
  [ -x "$WINESERVER" ] || fail "the wineserver is missing ($WINESERVER): run tools/install-deps.sh"
}

stop_session() {
  if [ -d "$WINEPREFIX" ]; then
    "$WINESERVER" -k >/dev/null 2>&1 || true
    "$WINESERVER" -w >/dev/null 2>&1 || true
  fi
  if [ -f "$state/xvfb.pid" ]; then
    kill "$(cat "$state/xvfb.pid")" >/dev/null 2>&1 || true
    rm -f "$state/xvfb.pid"
  fi
  rm -f "$state/display"
}

case "$command" in
  start)
    need_wine
    command -v Xvfb >/dev/null ||
      fail "Xvfb is missing: run tools/install-deps.sh (Debian package xvfb)"
    mkdir -p "$state"
    stop_session
    log="$state/session.log"
    : >"$log"

    # A display of our own, on a number that Xvfb picks; large enough for a 1920 x 1080 window.
    # Started in a session of its own with no tie to ctest's output, which would otherwise wait
    # for it.
    rm -f "$state/display.tmp"
    setsid Xvfb -displayfd 3 -screen 0 2560x1600x24 -nolisten tcp \
      3>"$state/display.tmp" </dev/null >>"$log" 2>&1 &
    echo $! >"$state/xvfb.pid"
    for _ in $(seq 100); do
      [ -s "$state/display.tmp" ] && break
      sleep 0.1
    done
    [ -s "$state/display.tmp" ] || { cat "$log" >&2; fail "Xvfb didn't start"; }
    echo ":$(tr -d '[:space:]' <"$state/display.tmp")" >"$state/display"
    export DISPLAY
    DISPLAY=$(cat "$state/display")

    # The wineserver and the prefix's services outlive this script, so none of them may hold its
    # output either.
    mkdir -p "$WINEPREFIX"
    setsid "$WINESERVER" -p </dev/null >>"$log" 2>&1
    # A new prefix is made (-i); an existing one only has its services started, so that no test
    # program starts them with its own output.
    boot=()
    [ -f "$WINEPREFIX/system.reg" ] || boot=(-i)
    setsid "$WINE" wineboot "${boot[@]}" </dev/null >>"$log" 2>&1 ||
      { cat "$log" >&2; fail "wineboot failed"; }
    wine_reg() {
      setsid "$WINE" reg "$@" </dev/null >>"$log" 2>&1
    }
    # No window manager runs on the virtual display: without this, Wine waits for one whenever a
    # window is shown or destroyed.
    wine_reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f
    # A crashed test program ends, with its report in the test's output, instead of waiting for a
    # debugger.
    wine_reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f
    ;;

  run)
    need_wine
    [ $# -ge 1 ] || fail "run: which program?"
    [ -s "$state/display" ] ||
      fail "the Wine session isn't started (ctest starts it with the test wine_session_start)"
    export DISPLAY
    DISPLAY=$(cat "$state/display")
    if [ -n "${MORV_WINE_FILE_SIZE_LIMIT:-}" ]; then
      # The signal that such a write raises would end the program instead.
      trap '' XFSZ
      ulimit -f $((MORV_WINE_FILE_SIZE_LIMIT / 1024))
    fi
    exec "$WINE" "$@"
    ;;

  stop)
    stop_session
    ;;

  *)
    fail "unknown command '$command'"
    ;;
esac
