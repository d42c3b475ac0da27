// Stands in for the desktop window manager's library in the Windows host's tests: dwmapi.dll in
// the tests' folder, which the system loads for the programs there in place of its own. It logs
// what reaches the window manager.

#include "test_log.h"

#include <windows.h>

extern "C" __declspec(dllexport) HRESULT WINAPI
    DwmSetWindowAttribute(HWND window, DWORD attribute, LPCVOID value, DWORD size) {
  const std::string shown = value != nullptr && size == sizeof(BOOL)
                                ? std::to_string(*static_cast<const BOOL*>(value))
                                : std::string("?");
  morv::testing::WriteTestLog("DwmSetWindowAttribute window=" + morv::testing::PointerText(window) +
                              " attribute=" + std::to_string(attribute) + " value=" + shown +
                              " size=" + std::to_string(size));
  return S_OK;
}
