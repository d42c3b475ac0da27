// The DPI of a monitor, the engine's answer to MorvGetDpiForMonitor: an HMONITOR on Windows, a
// QScreen* on Linux; NULL means the primary monitor. 96 means a scale of 1 and is also the answer
// when the system can't say. UI thread only.
#pragma once

#include <cstdint>

namespace morv::engine {

uint32_t monitorDpi(void* monitor);

}  // namespace morv::engine
