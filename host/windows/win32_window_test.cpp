#include "win32_window.h"

#include "test_engine_control.h"
#include "test_log.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using morv::host::Win32Window;
using morv::testing::PointerText;
using morv::testing::PumpMessagesFor;
using morv::testing::ScopedUserRegistryValue;
using morv::testing::ScopedVariable;
using morv::testing::TestLog;

constexpr Win32Window::Point kOrigin{10, 10};
constexpr Win32Window::Size kSize{1280, 720};

class CountingWindow : public Win32Window {
 public:
  int created = 0;
  int destroyed = 0;
  bool createdResult = true;

 protected:
  bool OnWindowCreated() override {
    ++created;
    return createdResult;
  }
  void OnWindowDestroyed() override { ++destroyed; }
};

RECT WindowRectangle(HWND window) {
  RECT rectangle{};
  GetWindowRect(window, &rectangle);
  return rectangle;
}

// The child's rectangle in its parent's client coordinates.
RECT ChildRectangle(HWND child) {
  RECT rectangle = WindowRectangle(child);
  MapWindowPoints(HWND_DESKTOP, GetParent(child), reinterpret_cast<POINT*>(&rectangle), 2);
  return rectangle;
}

std::string Text(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) +
         "," + std::to_string(r.bottom);
}

std::wstring ClassName(HWND window) {
  wchar_t name[256];
  return std::wstring(name, GetClassNameW(window, name, 256));
}

bool ClassRegistered(const std::wstring& name) {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  return GetClassInfoExW(GetModuleHandleW(nullptr), name.c_str(), &windowClass) != 0;
}

// Takes a posted quit message off the queue; true when there was one.
bool TakeQuitMessage() {
  MSG message;
  return PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != 0;
}

HWND MakeChild() {
  return CreateWindowExW(0, L"STATIC", L"content", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10,
                         HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr), nullptr);
}

TEST(Win32Window, OriginAndSizeFollowTheDpiOfTheMonitorNearestTheOrigin) {
  struct Case {
    int dpi;
    RECT expected;
  } cases[] = {
      {96, {10, 10, 10 + 1280, 10 + 720}},
      {120, {12, 12, 12 + 1600, 12 + 900}},  // 12.5 is cut to 12
      {144, {15, 15, 15 + 1920, 15 + 1080}},
  };
  const HMONITOR nearest = MonitorFromPoint(POINT{10, 10}, MONITOR_DEFAULTTONEAREST);
  for (const Case& c : cases) {
    ScopedVariable dpi(morv::testing::kEngineDpiVariable, std::to_wstring(c.dpi));
    TestLog log;
    CountingWindow window;
    ASSERT_TRUE(window.OpenWindow(L"morvhost", kOrigin, kSize)) << c.dpi;
    EXPECT_EQ(Text(WindowRectangle(window.GetHandle())), Text(c.expected)) << c.dpi;
    const auto asked = log.Entries("MorvGetDpiForMonitor");
    ASSERT_EQ(asked.size(), 1u) << c.dpi;
    EXPECT_EQ(asked[0].field("monitor"), PointerText(nearest)) << c.dpi;
    EXPECT_FALSE(IsWindowVisible(window.GetHandle())) << c.dpi;
    EXPECT_EQ(window.created, 1) << c.dpi;
  }
}

TEST(Win32Window, StaysHiddenUntilRevealed) {
  CountingWindow window;
  ASSERT_TRUE(window.OpenWindow(L"morvhost", kOrigin, kSize));
  wchar_t title[64];
  GetWindowTextW(window.GetHandle(), title, 64);
  EXPECT_STREQ(title, L"morvhost");
  EXPECT_EQ(GetWindowLongW(window.GetHandle(), GWL_STYLE) & WS_OVERLAPPEDWINDOW,
            static_cast<LONG>(WS_OVERLAPPEDWINDOW));
  PumpMessagesFor(std::chrono::milliseconds(100));
  EXPECT_FALSE(IsWindowVisible(window.GetHandle()));
  EXPECT_FALSE(window.RevealWindow());  // it wasn't visible before
  EXPECT_TRUE(IsWindowVisible(window.GetHandle()));
  EXPECT_TRUE(window.RevealWindow());
}

TEST(Win32Window, HooksRunOncePerCreationAndAtEveryCloseAndDestroy) {
  CountingWindow window;
  ASSERT_TRUE(window.OpenWindow(L"morvhost", kOrigin, kSize));
  EXPECT_EQ(window.created, 1);
  EXPECT_EQ(window.destroyed, 1);  // the CloseWindow with which OpenWindow begins
  const HWND first = window.GetHandle();

  // Opening again destroys the first window: the hook runs for the CloseWindow and its WM_DESTROY.
  ASSERT_TRUE(window.OpenWindow(L"morvhost", kOrigin, kSize));
  EXPECT_FALSE(IsWindow(first));
  EXPECT_NE(window.GetHandle(), first);
  EXPECT_EQ(window.created, 2);
  EXPECT_EQ(window.destroyed, 3);

  window.CloseWindow();
  EXPECT_EQ(window.GetHandle(), nullptr);
  EXPECT_EQ(window.destroyed, 5);
}

TEST(Win32Window, ACreatedHookThatFailsFailsTheOpenAndLeavesTheWindowHidden) {
  HWND native = nullptr;
  {
    CountingWindow window;
    window.createdResult = false;
    EXPECT_FALSE(window.OpenWindow(L"morvhost", kOrigin, kSize));
    native = window.GetHandle();
    ASSERT_NE(native, nullptr);
    EXPECT_FALSE(IsWindowVisible(native));
  }
  EXPECT_FALSE(IsWindow(native));  // destroyed with its object
}

TEST(Win32Window, DestroyingTheWindowEndsTheLoopOnlyWhenAsked) {
  TakeQuitMessage();
  for (bool quit : {false, true}) {
    CountingWindow window;
    window.SetQuitWhenClosed(quit);
    ASSERT_TRUE(window.OpenWindow(L"morvhost", kOrigin, kSize));
    // As the caption's close button does: the default procedure destroys the window.
    EXPECT_EQ(SendMessageW(window.GetHandle(), WM_CLOSE, 0, 0), 0);
    EXPECT_EQ(window.GetHandle(), nullptr) << quit;
    EXPECT_EQ(TakeQuitMessage(), quit) << quit;
  }
  // Opening an object that still has its window destroys that window, which posts the quit.
  CountingWindow window;
  ASSERT_TRUE(window.OpenWindow(L"morvhost", kOrigin, kSize));
  window.SetQuitWhenClosed(true);
  ASSERT_TRUE(window.OpenWindow(L"morvhost", kOrigin, kSize));
  EXPECT_TRUE(TakeQuitMessage());
  window.SetQuitWhenClosed(false);
}

TEST(Win32Window, TheClassGoesWithTheLastWindowObjectAndComesBackWithTheNext) {
  std::wstring name;
  {
    CountingWindow first;
    ASSERT_TRUE(first.OpenWindow(L"morvhost", kOrigin, kSize));
    const HWND native = first.GetHandle();
    name = ClassName(native);
    ASSERT_FALSE(name.empty());
    EXPECT_EQ(GetClassLongPtrW(native, GCL_STYLE), static_cast<ULONG_PTR>(CS_HREDRAW | CS_VREDRAW));
    EXPECT_NE(GetClassLongPtrW(native, GCLP_HICON), 0u);  // the program's icon 101
    EXPECT_EQ(reinterpret_cast<HCURSOR>(GetClassLongPtrW(native, GCLP_HCURSOR)),
              LoadCursorW(nullptr, IDC_ARROW));
    {
      CountingWindow second;
      ASSERT_TRUE(second.OpenWindow(L"morvhost", kOrigin, kSize));
      EXPECT_EQ(ClassName(second.GetHandle()), name);
    }
    EXPECT_TRUE(ClassRegistered(name));  // one object is left
    first.CloseWindow();
    EXPECT_TRUE(ClassRegistered(name));  // its object still exists
  }
  EXPECT_FALSE(ClassRegistered(name));
  CountingWindow next;
  ASSERT_TRUE(next.OpenWindow(L"morvhost", kOrigin, kSize));
  EXPECT_TRUE(ClassRegistered(name));
}

TEST(Win32Window, TheContentFillsTheClientAreaAndKeepsTheFocus) {
  CountingWindow window;
  ASSERT_TRUE(window.OpenWindow(L"morvhost", kOrigin, kSize));
  window.RevealWindow();
  const HWND child = MakeChild();
  ASSERT_NE(child, nullptr);
  window.EmbedChildWindow(child);
  EXPECT_EQ(GetParent(child), window.GetHandle());
  EXPECT_EQ(Text(ChildRectangle(child)), Text(window.ClientRectangle()));
  EXPECT_EQ(GetFocus(), child);

  // WM_SIZE: the child follows the new client area.
  SetWindowPos(window.GetHandle(), nullptr, 0, 0, 900, 600, SWP_NOMOVE | SWP_NOZORDER);
  const RECT client = window.ClientRectangle();
  EXPECT_LT(client.right, 900);
  EXPECT_EQ(Text(ChildRectangle(child)), Text(client));

  // WM_ACTIVATE, whether the window is being activated or deactivated, gives the child the focus.
  for (WPARAM state : {WPARAM{WA_INACTIVE}, WPARAM{WA_ACTIVE}}) {
    SetFocus(nullptr);
    ASSERT_NE(GetFocus(), child);
    EXPECT_EQ(SendMessageW(window.GetHandle(), WM_ACTIVATE, state, 0), 0);
    EXPECT_EQ(GetFocus(), child) << state;
  }
}

TEST(Win32Window, ADpiChangeTakesTheSuggestedRectangle) {
  CountingWindow window;
  ASSERT_TRUE(window.OpenWindow(L"morvhost", kOrigin, kSize));
  RECT suggested{100, 120, 100 + 1500, 120 + 800};
  EXPECT_EQ(SendMessageW(window.GetHandle(), WM_DPICHANGED, MAKEWPARAM(120, 120),
                         reinterpret_cast<LPARAM>(&suggested)),
            0);
  EXPECT_EQ(Text(WindowRectangle(window.GetHandle())), Text(suggested));
}

constexpr wchar_t kPersonalize[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";

TEST(Win32Window, TheFrameFollowsTheUsersAppTheme) {
  struct Case {
    const char* what;
    std::optional<DWORD> dword;
    std::optional<std::wstring> text;
    const char* darkFrame;  // what reaches the window manager; null: nothing
  } cases[] = {
      {"0: dark apps", DWORD{0}, std::nullopt, "1"},
      {"1: light apps", DWORD{1}, std::nullopt, "0"},
      {"another number", DWORD{2}, std::nullopt, "0"},
      {"no value", std::nullopt, std::nullopt, nullptr},
      {"not a number", std::nullopt, std::wstring(L"0"), nullptr},
  };
  for (const Case& c : cases) {
    ScopedUserRegistryValue theme(kPersonalize, L"AppsUseLightTheme");
    if (c.dword) {
      theme.SetDword(*c.dword);
    } else if (c.text) {
      theme.SetString(*c.text);
    } else {
      theme.Remove();
    }
    TestLog log;
    CountingWindow window;
    ASSERT_TRUE(window.OpenWindow(L"morvhost", kOrigin, kSize)) << c.what;
    const auto reached = log.Entries("DwmSetWindowAttribute");
    if (c.darkFrame == nullptr) {
      EXPECT_TRUE(reached.empty()) << c.what;
      continue;
    }
    ASSERT_EQ(reached.size(), 1u) << c.what;
    EXPECT_EQ(reached[0].field("window"), PointerText(window.GetHandle())) << c.what;
    EXPECT_EQ(reached[0].field("attribute"), "20") << c.what;
    EXPECT_EQ(reached[0].field("size"), "4") << c.what;
    EXPECT_EQ(reached[0].field("value"), c.darkFrame) << c.what;
  }
}

TEST(Win32Window, TheThemeIsReadAgainOnlyWhenTheColorizationChanges) {
  ScopedUserRegistryValue theme(kPersonalize, L"AppsUseLightTheme");
  theme.SetDword(1);
  TestLog log;
  CountingWindow window;
  ASSERT_TRUE(window.OpenWindow(L"morvhost", kOrigin, kSize));
  ASSERT_EQ(log.Entries("DwmSetWindowAttribute").size(), 1u);

  theme.SetDword(0);
  const HWND native = window.GetHandle();
  SendMessageW(native, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"ImmersiveColorSet"));
  SendMessageW(native, WM_THEMECHANGED, 0, 0);
  SendMessageW(native, WM_SYSCOLORCHANGE, 0, 0);
  EXPECT_EQ(log.Entries("DwmSetWindowAttribute").size(), 1u);

  EXPECT_EQ(SendMessageW(native, WM_DWMCOLORIZATIONCOLORCHANGED, 0, 0), 0);
  const auto reached = log.Entries("DwmSetWindowAttribute");
  ASSERT_EQ(reached.size(), 2u);
  EXPECT_EQ(reached[1].field("value"), "1");
  EXPECT_EQ(reached[1].field("window"), PointerText(native));
}

}  // namespace
