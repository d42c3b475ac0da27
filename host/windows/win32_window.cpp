#include "win32_window.h"

#include "morv_engine.h"

#include <dwmapi.h>

namespace morv::host {

namespace {

constexpr wchar_t kWindowClassName[] = L"MorvaneHostWindow";
constexpr WORD kIconResource = 101;
// DWMWA_USE_IMMERSIVE_DARK_MODE, which older SDK headers don't name.
constexpr DWORD kUseImmersiveDarkMode = 20;

// Process-wide and used only on the message-loop thread, so never locked.
int32_t liveWindowCount = 0;
bool classRegistered = false;

int32_t Scale(int32_t value, double scale) {
  return static_cast<int32_t>(value * scale);
}

}  // namespace

Win32Window::Win32Window() {
  ++liveWindowCount;
}

Win32Window::~Win32Window() {
  // Counted out first, so that the CloseWindow below unregisters the class after the last one.
  --liveWindowCount;
  CloseWindow();
}

bool Win32Window::OpenWindow(const std::wstring& title, const Point& origin, const Size& size) {
  CloseWindow();

  if (!classRegistered) {
    WNDCLASSW windowClass{};
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = WindowProcedure;
    windowClass.cbClsExtra = 0;
    windowClass.cbWndExtra = 0;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hIcon = LoadIconW(windowClass.hInstance, MAKEINTRESOURCEW(kIconResource));
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = nullptr;
    windowClass.lpszMenuName = nullptr;
    windowClass.lpszClassName = kWindowClassName;
    RegisterClassW(&windowClass);
    classRegistered = true;
  }

  // The scale of the monitor the window will appear on, found from the unscaled origin.
  const HMONITOR monitor = MonitorFromPoint(POINT{origin.x, origin.y}, MONITOR_DEFAULTTONEAREST);
  const double scale = static_cast<double>(MorvGetDpiForMonitor(monitor)) / 96.0;

  // Hidden (no WS_VISIBLE); nativeWindow is set on WM_NCCREATE, during this call.
  HWND window =
      CreateWindowExW(0, kWindowClassName, title.c_str(), WS_OVERLAPPEDWINDOW,
                      Scale(origin.x, scale), Scale(origin.y, scale), Scale(size.width, scale),
                      Scale(size.height, scale), nullptr, nullptr, GetModuleHandleW(nullptr), this);
  if (window == nullptr) {
    return false;
  }
  ApplySystemTheme(window);
  return OnWindowCreated();
}

void Win32Window::CloseWindow() {
  OnWindowDestroyed();
  if (nativeWindow != nullptr) {
    // Delivers WM_DESTROY to HandleMessage before it returns.
    DestroyWindow(nativeWindow);
    nativeWindow = nullptr;
  }
  if (liveWindowCount == 0) {
    UnregisterClassW(kWindowClassName, nullptr);
    classRegistered = false;
  }
}

RECT Win32Window::ClientRectangle() const {
  RECT rectangle{};
  GetClientRect(nativeWindow, &rectangle);
  return rectangle;
}

void Win32Window::EmbedChildWindow(HWND child) {
  embeddedChild = child;
  SetParent(child, nativeWindow);
  const RECT client = ClientRectangle();
  MoveWindow(child, client.left, client.top, client.right - client.left, client.bottom - client.top,
             TRUE);
  SetFocus(embeddedChild);
}

bool Win32Window::RevealWindow() {
  return ShowWindow(nativeWindow, SW_SHOWNORMAL) != 0;
}

void Win32Window::SetQuitWhenClosed(bool quit) {
  quitWhenClosed = quit;
}

bool Win32Window::OnWindowCreated() {
  return true;
}

void Win32Window::OnWindowDestroyed() {}

// noexcept: an exception that reaches this call-back of the system ends the process here instead
// of unwinding through the system's frames.
LRESULT CALLBACK Win32Window::WindowProcedure(HWND window, UINT message, WPARAM wparam,
                                              LPARAM lparam) noexcept {
  if (message == WM_NCCREATE) {
    auto* creation = reinterpret_cast<CREATESTRUCTW*>(lparam);
    auto* object = static_cast<Win32Window*>(creation->lpCreateParams);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(object));
    // Caption and frame scale with the monitor where the system offers it (Windows 10 1607 on).
    if (HMODULE user32 = LoadLibraryA("User32.dll")) {
      using EnableNonClientDpiScalingFunction = BOOL(WINAPI*)(HWND);
      auto enable = reinterpret_cast<EnableNonClientDpiScalingFunction>(
          reinterpret_cast<void*>(GetProcAddress(user32, "EnableNonClientDpiScaling")));
      if (enable != nullptr) {
        enable(window);
      }
      FreeLibrary(user32);
    }
    object->nativeWindow = window;
    return DefWindowProcW(window, message, wparam, lparam);
  }
  // Messages before WM_NCCREATE (WM_GETMINMAXINFO) find no object yet.
  if (auto* object = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(window, GWLP_USERDATA))) {
    return object->HandleMessage(window, message, wparam, lparam);
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

LRESULT Win32Window::HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_DESTROY:
      // The handle is emptied first, so CloseWindow doesn't destroy the window a second time.
      nativeWindow = nullptr;
      CloseWindow();
      if (quitWhenClosed) {
        PostQuitMessage(0);
      }
      return 0;

    case WM_DPICHANGED: {
      const auto* suggested = reinterpret_cast<const RECT*>(lparam);
      SetWindowPos(window, nullptr, suggested->left, suggested->top,
                   suggested->right - suggested->left, suggested->bottom - suggested->top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }

    case WM_SIZE: {
      const RECT client = ClientRectangle();
      if (embeddedChild != nullptr) {
        MoveWindow(embeddedChild, client.left, client.top, client.right - client.left,
                   client.bottom - client.top, TRUE);
      }
      return 0;
    }

    case WM_ACTIVATE:
      if (embeddedChild != nullptr) {
        SetFocus(embeddedChild);
      }
      return 0;

    case WM_DWMCOLORIZATIONCOLORCHANGED:
      ApplySystemTheme(window);
      return 0;
  }
  // The object's own handle, not the one given: after WM_DESTROY it is empty.
  return DefWindowProcW(nativeWindow, message, wparam, lparam);
}

void ApplySystemTheme(HWND window) {
  DWORD lightTheme = 0;
  DWORD size = sizeof lightTheme;
  const LSTATUS status = RegGetValueW(
      HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
      L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &lightTheme, &size);
  if (status != ERROR_SUCCESS) {
    return;
  }
  const BOOL darkFrame = lightTheme == 0 ? TRUE : FALSE;
  DwmSetWindowAttribute(window, kUseImmersiveDarkMode, &darkFrame, sizeof darkFrame);
}

}  // namespace morv::host
