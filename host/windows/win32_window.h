// The host's base class for a top-level window on Windows: one object owns one native top-level
// window and can show one child window in it, filling its client area, as the window's content.
//
// OpenWindow registers the host's window class on first use and creates the window hidden, at the
// scale of the monitor nearest its origin; RevealWindow shows it. The window's messages go to
// HandleMessage, which derived windows override together with the two hooks. The object outlives
// its native window: closing the window empties the handle, and the destructor destroys a window
// that is still open. The class is unregistered when the last window object is destroyed.
//
// Everything runs on the thread that runs the message loop; physical pixels throughout (the
// program is per-monitor DPI aware through its manifest).
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

namespace morv::host {

class Win32Window {
 public:
  struct Point {
    int32_t x;
    int32_t y;
  };
  struct Size {
    int32_t width;
    int32_t height;
  };

  Win32Window();
  virtual ~Win32Window();
  Win32Window(const Win32Window&) = delete;
  Win32Window& operator=(const Win32Window&) = delete;

  // Creates the native window hidden. Origin and size are at 96 DPI, the size frame included; both
  // are scaled by the DPI of the monitor nearest the origin and cut towards zero. An object that
  // still has a window destroys it first. True when the window exists and OnWindowCreated
  // succeeded.
  bool OpenWindow(const std::wstring& title, const Point& origin, const Size& size);
  // Runs the destroyed hook, then destroys the native window, if any.
  void CloseWindow();
  // The client rectangle: left and top 0, right and bottom the client size in pixels.
  RECT ClientRectangle() const;
  // Makes `child` the content: its parent is this window, it fills the client area and has the
  // keyboard focus. Its styles are left as they are.
  void EmbedChildWindow(HWND child);
  // Shows the window; true when it was already visible.
  bool RevealWindow();
  // Whether destroying the native window posts the quit message that ends the message loop.
  void SetQuitWhenClosed(bool quitWhenClosed);

  // The native window, or null before OpenWindow and after the window is destroyed.
  HWND GetHandle() const { return nativeWindow; }

 protected:
  // Every message of the window from WM_NCCREATE on (WM_NCCREATE itself excluded).
  virtual LRESULT HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  // The last step of a successful creation; its result is OpenWindow's.
  virtual bool OnWindowCreated();
  // Runs at every CloseWindow and every WM_DESTROY, also with nothing to release and twice in a
  // row.
  virtual void OnWindowDestroyed();

 private:
  static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wparam,
                                          LPARAM lparam) noexcept;

  bool quitWhenClosed = false;
  HWND nativeWindow = nullptr;
  HWND embeddedChild = nullptr;
};

// Makes the frame of `window` follow the user's app theme ("AppsUseLightTheme" of the current
// user): dark for 0, light for any other value, untouched when the value can't be read.
void ApplySystemTheme(HWND window);

}  // namespace morv::host
