// How the Windows host's tests steer the test engine: environment variables, read at each call, so
// that they reach a morvhost.exe that a test starts as well as a window in the test's own process.
#pragma once

#include <windows.h>

namespace morv::testing {

// A whole number: the DPI that MorvGetDpiForMonitor reports for every monitor. Unset: the
// monitor's own, from the engine's Windows source.
inline constexpr wchar_t kEngineDpiVariable[] = L"MORV_TEST_ENGINE_DPI";
// "engine" or "view": the view controller comes without it.
inline constexpr wchar_t kEngineFailVariable[] = L"MORV_TEST_ENGINE_FAIL";
// "<message>=<result>", both decimal: the top-level hook handles that message with that result.
inline constexpr wchar_t kEngineHandlesVariable[] = L"MORV_TEST_ENGINE_HANDLES";
// "none": a forced redraw brings no frame.
inline constexpr wchar_t kEngineFramesVariable[] = L"MORV_TEST_ENGINE_FRAMES";
// "1": after the frame that ran the next-frame call-back, the engine closes the window the way a
// user does (WM_CLOSE).
inline constexpr wchar_t kEngineCloseVariable[] = L"MORV_TEST_ENGINE_CLOSE_AFTER_FRAME";

// Posted to the view: the engine's next frame. A test may post it for a later frame.
inline constexpr UINT kEngineFrameMessage = WM_APP + 1;

}  // namespace morv::testing
