// Prints what the engine's Windows DPI source says for the monitor nearest (10, 10) and for no
// monitor, for monitor_dpi_win_test.cpp: a program takes the system's scale setting when it starts.

#include "monitor_dpi.h"

#include <windows.h>

#include <cstdio>

int main() {
  // As the host's manifest makes it: per-monitor aware, so the system reports the real scale.
  SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
  const HMONITOR nearest = MonitorFromPoint(POINT{10, 10}, MONITOR_DEFAULTTONEAREST);
  std::printf("nearest=%u primary=%u\n", morv::engine::monitorDpi(nearest),
              morv::engine::monitorDpi(nullptr));
  return 0;
}
