/*
 * Tests HostWindow against the test engine, whose log shows what the window asked of it and when.
 * They cover the creation parameters, the order of plug-in registration and view embedding, which
 * messages reach the engine, the reveal after the first frame, the failures of engine or view, and
 * the release of the controller before the native window. Each test gets its own log and a project
 * on the "data" folder.
 */
#include "host_window.h"

#include "engine_project.h"
#include "test_engine_control.h"
#include "test_log.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using morv::host::EngineProject;
using morv::host::HostWindow;
using morv::testing::LogEntry;
using morv::testing::PointerText;
using morv::testing::PumpMessagesFor;
using morv::testing::PumpMessagesUntil;
using morv::testing::ScopedVariable;
using morv::testing::TestLog;

constexpr char kHook[] = "MorvViewControllerHandleTopLevelWindowProc";

class HostWindowTest : public ::testing::Test {
 protected:
  // Opens at (10, 10) with 1280 x 720, the same values that the program's entry uses.
  bool Open(HostWindow& window) { return window.OpenWindow(L"morvhost", {10, 10}, {1280, 720}); }

  // The view: the only child of the window.
  static HWND View(const HostWindow& window) { return GetWindow(window.GetHandle(), GW_CHILD); }

  size_t Count(const std::string& name) const { return log.Entries(name).size(); }

  TestLog log;
  EngineProject project{"data"};
};

// Changing the project after construction must not reach the engine. The window's copy still
// carries "a", "" and "b", and every path is derived from the "data" folder.
TEST_F(HostWindowTest, CreatesTheViewAtTheClientSizeFromACopyOfTheProject) {
  project.setEntryArguments({"a", "", "b"});
  HostWindow window(project);
  project.setEntryArguments({});  // the window keeps its own copy
  ASSERT_TRUE(Open(window));
  const auto created = log.Entries("MorvViewControllerCreate");
  ASSERT_EQ(created.size(), 1u);
  const RECT client = window.ClientRectangle();
  // The client rectangle starts at (0, 0), so its right and bottom edges are its width and height.
  EXPECT_EQ(created[0].field("width"), std::to_string(client.right));
  EXPECT_EQ(created[0].field("height"), std::to_string(client.bottom));
  EXPECT_EQ(created[0].field("assets"), "data\\assets");
  EXPECT_EQ(created[0].field("unicode"), "data\\unicode.dat");
  EXPECT_EQ(created[0].field("module"), "data\\app.dll");
  EXPECT_EQ(created[0].field("entrypoint"), "null");
  EXPECT_EQ(created[0].field("settings"), "0,0");
  EXPECT_EQ(created[0].field("argc"), "3");
  const auto arguments = log.Entries("argument");
  ASSERT_EQ(arguments.size(), 3u);
  // HexText form of "a" and of "b", with nothing for the empty argument.
  EXPECT_EQ(arguments[0].field("utf8"), "61");
  EXPECT_EQ(arguments[1].field("utf8"), "");
  EXPECT_EQ(arguments[2].field("utf8"), "62");
}

TEST_F(HostWindowTest, RegistersThePluginsInOrderWithTheirRegistrarsBeforeEmbeddingTheView) {
  HostWindow window(project);
  ASSERT_TRUE(Open(window));

  std::vector<std::string> calls = log.Calls();
  // DwmSetWindowAttribute calls are left out, so the comparison covers only the creation sequence.
  calls.erase(std::remove(calls.begin(), calls.end(), "DwmSetWindowAttribute"), calls.end());
  // Each plug-in's registrar is fetched just before that plug-in registers. Embedding gives the
  // view the focus, and the next-frame call-back is set before the forced redraw.
  const std::vector<std::string> expected = {
      "MorvGetDpiForMonitor",
      "MorvViewControllerCreate",
      "MorvViewControllerGetEngine",
      "MorvViewControllerGetView",
      "MorvEngineGetRegistrarForPlugin",
      "MorvCloudFirestorePluginRegisterWithRegistrar",
      "MorvEngineGetRegistrarForPlugin",
      "MorvCloudCorePluginRegisterWithRegistrar",
      "MorvEngineGetRegistrarForPlugin",
      "MorvPrintingPluginRegisterWithRegistrar",
      "MorvViewGetNativeWindow",
      "view WM_SETFOCUS",
      "MorvEngineSetNextFrameCallback",
      "MorvViewControllerForceRedraw",
  };
  EXPECT_EQ(calls, expected);

  const std::string engine = log.Entries("MorvViewControllerGetEngine")[0].field("engine");
  const auto registrars = log.Entries("MorvEngineGetRegistrarForPlugin");
  const char* names[] = {"CloudFirestorePlugin", "CloudCorePlugin", "PrintingPlugin"};
  const char* entries[] = {"MorvCloudFirestorePluginRegisterWithRegistrar",
                           "MorvCloudCorePluginRegisterWithRegistrar",
                           "MorvPrintingPluginRegisterWithRegistrar"};
  ASSERT_EQ(registrars.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    // Every registrar comes from the same engine that the controller returned, asked for under its
    // plug-in's name, and each plug-in receives the registrar from the lookup just before it.
    EXPECT_EQ(registrars[i].field("engine"), engine) << names[i];
    EXPECT_EQ(registrars[i].field("name"), names[i]);
    const auto registered = log.Entries(entries[i]);
    ASSERT_EQ(registered.size(), 1u) << entries[i];
    EXPECT_EQ(registered[0].field("registrar"), registrars[i].field("registrar")) << entries[i];
  }

  // Embedded: the view is the window's child, fills the client area and has the focus.
  const HWND view = View(window);
  EXPECT_EQ(PointerText(view), log.Entries("MorvViewGetNativeWindow")[0].field("window"));
  RECT placed{};
  GetWindowRect(view, &placed);
  // Passing 2 treats the RECT as two POINTs, turning its screen corners into the window's client
  // coordinates.
  MapWindowPoints(HWND_DESKTOP, window.GetHandle(), reinterpret_cast<POINT*>(&placed), 2);
  const RECT client = window.ClientRectangle();
  EXPECT_EQ(placed.left, 0);
  EXPECT_EQ(placed.top, 0);
  EXPECT_EQ(placed.right, client.right);
  EXPECT_EQ(placed.bottom, client.bottom);
  EXPECT_EQ(GetFocus(), view);
  EXPECT_EQ(log.Entries("MorvEngineSetNextFrameCallback")[0].field("engine"), engine);
}

TEST_F(HostWindowTest, MessagesDuringCreationGoStraightToTheBase) {
  HostWindow window(project);
  ASSERT_TRUE(Open(window));
  // This guarantees at least one hook entry, now that a controller exists.
  SendMessageW(window.GetHandle(), WM_NULL, 0, 0);  // offered to the engine, which exists now
  const auto entries = log.Entries();
  const auto created = std::find_if(entries.begin(), entries.end(), [](const LogEntry& e) {
    return e.name == "MorvViewControllerCreate";
  });
  const auto firstHook = std::find_if(entries.begin(), entries.end(),
                                      [](const LogEntry& e) { return e.name == kHook; });
  ASSERT_NE(created, entries.end());
  ASSERT_NE(firstHook, entries.end());
  // The first message offered to the engine comes after the controller was created, so nothing
  // sent during creation went to it.
  EXPECT_GT(firstHook, created);
}

TEST_F(HostWindowTest, IsShownByTheFirstFrameAfterTheCallBackAndByNoLaterOne) {
  HostWindow window(project);
  ASSERT_TRUE(Open(window));
  EXPECT_FALSE(IsWindowVisible(window.GetHandle()));
  ASSERT_TRUE(PumpMessagesUntil([&] { return IsWindowVisible(window.GetHandle()) != FALSE; }));
  const auto frames = log.Entries("frame");
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].field("visible"), "0");
  EXPECT_EQ(log.Entries("after next-frame callback")[0].field("visible"), "1");

  // A later frame leaves a hidden window hidden.
  ShowWindow(window.GetHandle(), SW_HIDE);
  PostMessageW(View(window), morv::testing::kEngineFrameMessage, 0, 0);
  ASSERT_TRUE(PumpMessagesUntil([&] { return Count("frame") == 2; }));
  PumpMessagesFor(std::chrono::milliseconds(100));
  EXPECT_FALSE(IsWindowVisible(window.GetHandle()));
  EXPECT_EQ(Count("next-frame callback"), 1u);
}

TEST_F(HostWindowTest, WithoutAFrameTheWindowStaysHidden) {
  // With frames disabled, the only path to visibility never starts, and 300 ms of pumping leaves
  // the window hidden.
  ScopedVariable noFrames(morv::testing::kEngineFramesVariable, L"none");
  HostWindow window(project);
  ASSERT_TRUE(Open(window));
  PumpMessagesFor(std::chrono::milliseconds(300));
  EXPECT_FALSE(IsWindowVisible(window.GetHandle()));
  EXPECT_EQ(Count("frame"), 0u);
}

TEST_F(HostWindowTest, AMessageTheEngineHandlesGoesNoFurther) {
  struct Case {
    UINT message;
    LRESULT result;
  } cases[] = {{WM_SIZE, 77}, {WM_FONTCHANGE, 42}};
  for (const Case& c : cases) {
    // The variable tells the test engine to handle this message and return the given result,
    // written as the message number, "=", then the result.
    ScopedVariable handles(morv::testing::kEngineHandlesVariable,
                           std::to_wstring(c.message) + L"=" + std::to_wstring(c.result));
    HostWindow window(project);
    ASSERT_TRUE(Open(window));
    const HWND view = View(window);
    // Shrinking the view to 1 x 1 without repainting makes it visible whether the base's WM_SIZE
    // handling ran, since it would resize the view to the client area.
    MoveWindow(view, 0, 0, 1, 1, FALSE);
    log.Clear();

    // SendMessageW returns the engine's result unchanged.
    EXPECT_EQ(SendMessageW(window.GetHandle(), c.message, 3, 4), c.result) << c.message;
    const auto offered = log.Entries(kHook);
    ASSERT_EQ(offered.size(), 1u) << c.message;
    EXPECT_EQ(offered[0].field("window"), PointerText(window.GetHandle()));
    EXPECT_EQ(offered[0].field("message"), std::to_string(c.message));
    EXPECT_EQ(offered[0].field("wparam"), "3");
    EXPECT_EQ(offered[0].field("lparam"), "4");
    EXPECT_EQ(offered[0].field("handled"), "1");
    // Neither the font step nor the base: no reload, and the view keeps its size.
    EXPECT_EQ(Count("MorvEngineReloadSystemFonts"), 0u) << c.message;
    RECT rectangle;
    GetClientRect(view, &rectangle);
    EXPECT_EQ(rectangle.right, 1) << c.message;
  }
}

// The engine leaves WM_FONTCHANGE unhandled, so the window returns what DefWindowProcW gives.
// Exactly three entries follow in order: the offer, the engine lookup and the font reload on that
// same engine.
TEST_F(HostWindowTest, AFontChangeReachesTheEngineThenTheBase) {
  HostWindow window(project);
  ASSERT_TRUE(Open(window));
  const std::string engine = log.Entries("MorvViewControllerGetEngine")[0].field("engine");
  log.Clear();
  EXPECT_EQ(SendMessageW(window.GetHandle(), WM_FONTCHANGE, 0, 0),
            DefWindowProcW(window.GetHandle(), WM_FONTCHANGE, 0, 0));
  const auto entries = log.Entries();
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].name, kHook);
  EXPECT_EQ(entries[0].field("message"), std::to_string(WM_FONTCHANGE));
  EXPECT_EQ(entries[0].field("handled"), "0");
  EXPECT_EQ(entries[1].name, "MorvViewControllerGetEngine");
  EXPECT_EQ(entries[2].name, "MorvEngineReloadSystemFonts");
  EXPECT_EQ(entries[2].field("engine"), engine);

  // The base still handles what the engine leaves: WM_SIZE sizes the view to the client area.
  MoveWindow(View(window), 0, 0, 1, 1, FALSE);
  SendMessageW(window.GetHandle(), WM_SIZE, SIZE_RESTORED, 0);
  RECT rectangle;
  GetClientRect(View(window), &rectangle);
  EXPECT_EQ(rectangle.right, window.ClientRectangle().right);
}

// For either failure, Open returns false but the native window remains, with no child and never
// shown. The controller stays held until the HostWindow object is destroyed, and then that same
// controller is destroyed once, together with the native window.
TEST_F(HostWindowTest, WithoutEngineOrViewNothingIsRegisteredEmbeddedOrShown) {
  for (const wchar_t* missing : {L"engine", L"view"}) {
    ScopedVariable fail(morv::testing::kEngineFailVariable, missing);
    log.Clear();
    HWND native = nullptr;
    {
      HostWindow window(project);
      EXPECT_FALSE(Open(window));
      native = window.GetHandle();
      ASSERT_NE(native, nullptr);
      for (const char* never :
           {"MorvCloudFirestorePluginRegisterWithRegistrar",
            "MorvCloudCorePluginRegisterWithRegistrar", "MorvPrintingPluginRegisterWithRegistrar",
            "MorvEngineGetRegistrarForPlugin", "MorvViewGetNativeWindow",
            "MorvEngineSetNextFrameCallback", "MorvViewControllerForceRedraw"}) {
        EXPECT_EQ(Count(never), 0u) << never;
      }
      EXPECT_EQ(GetWindow(native, GW_CHILD), nullptr);
      PumpMessagesFor(std::chrono::milliseconds(100));
      EXPECT_FALSE(IsWindowVisible(native));
      EXPECT_EQ(Count("MorvViewControllerDestroy"), 0u);  // held until the object goes
    }
    const auto destroyed = log.Entries("MorvViewControllerDestroy");
    ASSERT_EQ(destroyed.size(), 1u);
    EXPECT_EQ(destroyed[0].field("controller"),
              log.Entries("MorvViewControllerCreate")[0].field("controller"));
    EXPECT_FALSE(IsWindow(native));
  }
}

TEST_F(HostWindowTest, ClosingReleasesTheViewControllerBeforeTheQuitAndTheNativeWindow) {
  // Old WM_QUIT messages are drained first, so the check after the close sees only the one that
  // this close posts.
  MSG stale;
  while (PeekMessageW(&stale, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
  }
  {
    HostWindow window(project);
    ASSERT_TRUE(Open(window));
    window.SetQuitWhenClosed(true);
    const HWND native = window.GetHandle();
    // WM_CLOSE destroys the native window before SendMessageW returns. The controller was
    // destroyed first, while its parent was still alive and before the quit was posted.
    SendMessageW(native, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(native));
    const auto destroyed = log.Entries("MorvViewControllerDestroy");
    ASSERT_EQ(destroyed.size(), 1u);
    EXPECT_EQ(destroyed[0].field("quit-posted"), "0");
    EXPECT_EQ(destroyed[0].field("parent"), PointerText(native));
    EXPECT_EQ(destroyed[0].field("parent-alive"), "1");
    MSG quit;
    EXPECT_TRUE(PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    // No controller is held any more: messages go straight to the base.
    log.Clear();
    // Closing a window that is already closed neither destroys a second controller nor offers any
    // message to the engine.
    window.CloseWindow();
  }
  EXPECT_EQ(Count("MorvViewControllerDestroy"), 0u);
  EXPECT_EQ(Count(kHook), 0u);
}

// Destroying an open HostWindow destroys its controller while the native window still exists; the
// native window is gone afterwards.
TEST_F(HostWindowTest, DestroyingAnOpenWindowObjectReleasesTheControllerFirst) {
  HWND native = nullptr;
  {
    HostWindow window(project);
    ASSERT_TRUE(Open(window));
    native = window.GetHandle();
  }
  const auto destroyed = log.Entries("MorvViewControllerDestroy");
  ASSERT_EQ(destroyed.size(), 1u);
  EXPECT_EQ(destroyed[0].field("parent"), PointerText(native));
  EXPECT_EQ(destroyed[0].field("parent-alive"), "1");
  EXPECT_FALSE(IsWindow(native));
}

}  // namespace
