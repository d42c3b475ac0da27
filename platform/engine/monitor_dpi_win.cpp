#include "monitor_dpi.h"

#include <windows.h>

#include <shellscalingapi.h>

namespace morv::engine {

uint32_t monitorDpi(void* monitor) {
  HMONITOR handle = static_cast<HMONITOR>(monitor);
  if (handle == nullptr) {
    handle = MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
  }
  // The effective DPI is the one the user's scale setting gives; the program is per-monitor aware,
  // so the system doesn't pretend 96 to it.
  UINT dpiX = 0;
  UINT dpiY = 0;
  if (FAILED(GetDpiForMonitor(handle, MDT_EFFECTIVE_DPI, &dpiX, &dpiY)) || dpiX == 0) {
    return 96;
  }
  return dpiX;
}

}  // namespace morv::engine
