// Stands in for the real engine library (which needs Qt for Windows) in the Windows host's tests.
//
// morvengine.dll with the engine's real C interface, in plain Win32. It logs every call with its
// arguments, in order (test_log.h); makes a real child window as the view; and runs the
// next-frame call-back from a message that it posts to the view after a forced redraw. The
// environment steers it (test_engine_control.h). It lives in the tests' folder only.

#include "morv_engine.h"

#include "monitor_dpi.h"
#include "test_engine_control.h"
#include "test_log.h"

#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <map>
#include <memory>
#include <string>
#include <vector>

// A symbol the linker places at this DLL's base address; it serves as the module handle, so the
// window class belongs to the DLL rather than to the program that loaded it.
extern "C" IMAGE_DOS_HEADER __ImageBase;

// One registrar exists for each plug-in name, owned by its engine's map; the destruction call-back
// stored here runs when the controller is destroyed.
struct MorvRegistrar {
  MorvEngine* engine = nullptr;
  std::string name;
  MorvVoidCallback onDestroy = nullptr;
  void* onDestroyData = nullptr;
};

// controller points back to the owner, so registrars can reach the view and the probe window;
// nextFrame holds at most one pending call-back.
struct MorvEngine {
  MorvViewController* controller = nullptr;
  std::map<std::string, std::unique_ptr<MorvRegistrar>> registrars;
  MorvVoidCallback nextFrame = nullptr;
  void* nextFrameData = nullptr;
};

struct MorvView {
  HWND window = nullptr;
};

// Owns the engine and the view; either can be missing when the failure variable asks for it, so
// every user checks before use.
struct MorvViewController {
  std::unique_ptr<MorvEngine> engine;
  std::unique_ptr<MorvView> view;
  HWND probe = nullptr;  // message-only: tells whether a message loop runs
};

namespace {

using morv::testing::HexText;
using morv::testing::PointerText;
using morv::testing::WriteTestLog;

constexpr wchar_t kWindowClass[] = L"MorvTestEngineWindow";
constexpr UINT kProbeMessage = WM_APP + 2;
constexpr UINT kTaskMessage = WM_APP + 3;

// Reads into a 256-character buffer; an unset variable, or one too long for the buffer (the call
// then returns the size it needs), gives an empty string.
std::wstring Variable(const wchar_t* name) {
  wchar_t value[256];
  const DWORD length = GetEnvironmentVariableW(name, value, 256);
  return length == 0 || length >= 256 ? std::wstring() : std::wstring(value, length);
}

std::string Text(const char* text) {
  return text == nullptr ? "null" : text;
}

// The window's rectangle in screen coordinates, as left,top,right,bottom.
std::string RectangleText(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  char text[96];
  std::snprintf(text, sizeof text, "%ld,%ld,%ld,%ld", r.left, r.top, r.right, r.bottom);
  return text;
}

// Runs when the posted frame message is dispatched: it logs the top-level window that the view now
// sits in, with its position and visibility, then runs the pending next-frame call-back if one is
// set.
void ProduceFrame(MorvViewController* controller) {
  HWND root = GetAncestor(controller->view->window, GA_ROOT);
  WriteTestLog("frame window=" + PointerText(root) + " rectangle=" + RectangleText(root) +
               " visible=" + std::to_string(IsWindowVisible(root) ? 1 : 0));
  MorvEngine* engine = controller->engine.get();
  if (engine == nullptr || engine->nextFrame == nullptr) {
    return;
  }
  // Run once, then dropped.
  const MorvVoidCallback callback = engine->nextFrame;
  void* data = engine->nextFrameData;
  // Cleared before the call, so a call-back that sets a new one keeps it for the next frame.
  engine->nextFrame = nullptr;
  engine->nextFrameData = nullptr;
  WriteTestLog("next-frame callback");
  callback(data);
  // Visibility is logged before and after, so a test can see whether the call-back showed the
  // window.
  WriteTestLog("after next-frame callback visible=" +
               std::to_string(IsWindowVisible(root) ? 1 : 0));
  // Posting WM_CLOSE to the top-level window lets a test end the run through the host's own close
  // handling.
  if (Variable(morv::testing::kEngineCloseVariable) == L"1") {
    PostMessageW(root, WM_CLOSE, 0, 0);
  }
}

LRESULT CALLBACK EngineWindowProcedure(HWND window, UINT message, WPARAM wparam,
                                       LPARAM lparam) noexcept {
  // The probe and the view share this window class and both carry the controller in their user
  // data; only the view's handle matches controller->view->window. Messages sent during creation
  // arrive before the user data is set, find null here and go to DefWindowProcW.
  auto* controller =
      reinterpret_cast<MorvViewController*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  const bool isView =
      controller != nullptr && controller->view && controller->view->window == window;
  switch (message) {
    case WM_SIZE:
      if (isView) {
        WriteTestLog("view WM_SIZE width=" + std::to_string(LOWORD(lparam)) + " height=" +
                     std::to_string(HIWORD(lparam)) + " parent=" + PointerText(GetParent(window)));
      }
      break;
    case WM_SETFOCUS:
      if (isView) {
        WriteTestLog("view WM_SETFOCUS");
      }
      break;
    // Swallowed for any window, but a frame is produced only for the view.
    case morv::testing::kEngineFrameMessage:
      if (isView) {
        ProduceFrame(controller);
      }
      return 0;
    case kProbeMessage:
      WriteTestLog("message loop running");
      return 0;
    case kTaskMessage:
      // Posted by MorvRegistrarPostTask: wparam carries the task function and lparam its data, so
      // the task runs inside the message loop that dispatches the probe's messages.
      reinterpret_cast<MorvVoidCallback>(wparam)(reinterpret_cast<void*>(lparam));
      return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

HWND CreateEngineWindow(MorvViewController* controller, DWORD style, int width, int height) {
  // The class is registered once per process, on the first call.
  static const bool registered = [] {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = EngineWindowProcedure;
    windowClass.hInstance = reinterpret_cast<HINSTANCE>(&__ImageBase);
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = kWindowClass;
    return RegisterClassW(&windowClass) != 0;
  }();
  (void)registered;
  // Under the message-only root until the host makes it a child of its window.
  HWND window = CreateWindowExW(0, kWindowClass, L"", style, 0, 0, width, height, HWND_MESSAGE,
                                nullptr, reinterpret_cast<HINSTANCE>(&__ImageBase), nullptr);
  // The window procedure reads the controller back from here.
  SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(controller));
  return window;
}

}  // namespace

extern "C" {

// A decimal value in the DPI variable overrides the monitor's real DPI, so tests can fake scaling;
// text that is not a number parses as 0.
uint32_t MorvGetDpiForMonitor(void* monitor) {
  const std::wstring configured = Variable(morv::testing::kEngineDpiVariable);
  const uint32_t dpi = configured.empty()
                           ? morv::engine::monitorDpi(monitor)
                           : static_cast<uint32_t>(std::wcstoul(configured.c_str(), nullptr, 10));
  WriteTestLog("MorvGetDpiForMonitor monitor=" + PointerText(monitor) +
               " dpi=" + std::to_string(dpi));
  return dpi;
}

void MorvEngineResyncOutputStreams(void) {
  WriteTestLog("MorvEngineResyncOutputStreams");
}

// Logs every project field, and each argument in hex, so tests can check the argument text byte by
// byte.
MorvViewControllerRef MorvViewControllerCreate(int width, int height,
                                               const MorvEngineProject* project) {
  auto controller = std::make_unique<MorvViewController>();
  WriteTestLog(
      "MorvViewControllerCreate width=" + std::to_string(width) +
      " height=" + std::to_string(height) + " struct_size=" + std::to_string(project->struct_size) +
      " assets=" + Text(project->assets_path) + " unicode=" + Text(project->unicode_data_path) +
      " module=" + Text(project->app_module_path) + " entrypoint=" + Text(project->entrypoint) +
      " argc=" + std::to_string(project->entrypoint_argc) +
      " settings=" + std::to_string(project->setting_a) + "," + std::to_string(project->setting_b) +
      " controller=" + PointerText(controller.get()));
  for (int i = 0; i < project->entrypoint_argc; ++i) {
    WriteTestLog("argument index=" + std::to_string(i) +
                 " utf8=" + HexText(project->entrypoint_argv[i]));
  }
  // The probe is made and its message posted first; the "message loop running" line appears only
  // once the host pumps messages, which shows tests whether creation came before the loop.
  controller->probe = CreateEngineWindow(controller.get(), 0, 0, 0);
  PostMessageW(controller->probe, kProbeMessage, 0, 0);

  // "engine" leaves the controller without an engine and "view" leaves it without a view, so tests
  // can drive the host's failure paths; any other value builds both.
  const std::wstring fail = Variable(morv::testing::kEngineFailVariable);
  if (fail != L"engine") {
    controller->engine = std::make_unique<MorvEngine>();
    controller->engine->controller = controller.get();
  }
  if (fail != L"view") {
    controller->view = std::make_unique<MorvView>();
    controller->view->window =
        CreateEngineWindow(controller.get(), WS_CHILD | WS_VISIBLE, width, height);
  }
  // Ownership passes to the caller until MorvViewControllerDestroy takes it back.
  return controller.release();
}

void MorvViewControllerDestroy(MorvViewControllerRef controller) {
  // Taken back here, so the controller, its engine, its registrars and its view are freed when
  // this returns.
  std::unique_ptr<MorvViewController> owned(controller);
  if (!owned) {
    WriteTestLog("MorvViewControllerDestroy controller=" + PointerText(nullptr));
    return;
  }
  MSG quit;
  // Peeked without removing, so the host's loop still sees WM_QUIT; the log shows whether teardown
  // comes after the loop was asked to end and whether the host's window still exists.
  const bool quitPosted = PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE) != 0;
  HWND parent = owned->view ? GetParent(owned->view->window) : nullptr;
  WriteTestLog("MorvViewControllerDestroy controller=" + PointerText(owned.get()) +
               " quit-posted=" + std::to_string(quitPosted ? 1 : 0) + " parent=" +
               PointerText(parent) + " parent-alive=" + std::to_string(IsWindow(parent) ? 1 : 0));
  if (owned->engine) {
    // Destruction call-backs run before the view window is destroyed, in the map's order of
    // plug-in names.
    for (auto& [name, registrar] : owned->engine->registrars) {
      if (registrar->onDestroy != nullptr) {
        registrar->onDestroy(registrar->onDestroyData);
      }
    }
  }
  if (owned->view) {
    DestroyWindow(owned->view->window);
  }
  DestroyWindow(owned->probe);
}

// Null when the controller is null or was made without an engine.
MorvEngineRef MorvViewControllerGetEngine(MorvViewControllerRef controller) {
  MorvEngine* engine = controller != nullptr ? controller->engine.get() : nullptr;
  WriteTestLog("MorvViewControllerGetEngine controller=" + PointerText(controller) +
               " engine=" + PointerText(engine));
  return engine;
}

MorvViewRef MorvViewControllerGetView(MorvViewControllerRef controller) {
  MorvView* view = controller != nullptr ? controller->view.get() : nullptr;
  WriteTestLog("MorvViewControllerGetView controller=" + PointerText(controller) +
               " view=" + PointerText(view));
  return view;
}

// The frame message is posted rather than handled here, so the frame and its call-back run later
// from the message loop; setting the frames variable to "none" withholds frames, so the next-frame
// call-back never runs.
void MorvViewControllerForceRedraw(MorvViewControllerRef controller) {
  WriteTestLog("MorvViewControllerForceRedraw controller=" + PointerText(controller));
  if (controller == nullptr || !controller->view) {
    return;
  }
  InvalidateRect(controller->view->window, nullptr, FALSE);
  if (Variable(morv::testing::kEngineFramesVariable) != L"none") {
    PostMessageW(controller->view->window, morv::testing::kEngineFrameMessage, 0, 0);
  }
}

bool MorvViewControllerHandleTopLevelWindowProc(MorvViewControllerRef controller, void* window,
                                                uint32_t message, uintptr_t wparam, intptr_t lparam,
                                                intptr_t* result) {
  bool handled = false;
  // The handles variable has the form message=result in decimal: with "123=7", message 123 is
  // reported handled with result 7, and every other message is left to the host.
  const std::wstring handles = Variable(morv::testing::kEngineHandlesVariable);
  const size_t equals = handles.find(L'=');
  if (equals != std::wstring::npos &&
      std::wcstoul(handles.substr(0, equals).c_str(), nullptr, 10) == message) {
    *result = static_cast<intptr_t>(std::wcstoll(handles.c_str() + equals + 1, nullptr, 10));
    handled = true;
  }
  WriteTestLog("MorvViewControllerHandleTopLevelWindowProc controller=" + PointerText(controller) +
               " window=" + PointerText(window) + " message=" + std::to_string(message) +
               " wparam=" + std::to_string(wparam) + " lparam=" + std::to_string(lparam) +
               " handled=" + std::to_string(handled));
  return handled;
}

// Returns the view's child window, which the host moves into its own window.
void* MorvViewGetNativeWindow(MorvViewRef view) {
  HWND window = view != nullptr ? view->window : nullptr;
  WriteTestLog("MorvViewGetNativeWindow view=" + PointerText(view) +
               " window=" + PointerText(window));
  return window;
}

void MorvEngineReloadSystemFonts(MorvEngineRef engine) {
  WriteTestLog("MorvEngineReloadSystemFonts engine=" + PointerText(engine));
}

void MorvEngineSetNextFrameCallback(MorvEngineRef engine, MorvVoidCallback callback,
                                    void* user_data) {
  WriteTestLog("MorvEngineSetNextFrameCallback engine=" + PointerText(engine) +
               " user_data=" + PointerText(user_data));
  if (engine == nullptr) {
    return;
  }
  // Replaces any call-back still pending; ProduceFrame clears it after one run.
  engine->nextFrame = callback;
  engine->nextFrameData = user_data;
}

MorvRegistrarRef MorvEngineGetRegistrarForPlugin(MorvEngineRef engine, const char* plugin_name) {
  MorvRegistrar* registrar = nullptr;
  if (engine != nullptr && plugin_name != nullptr) {
    // operator[] makes an empty slot on first use, so each name gets one registrar and later calls
    // return the same pointer.
    auto& slot = engine->registrars[plugin_name];
    if (!slot) {
      slot = std::make_unique<MorvRegistrar>();
      slot->engine = engine;
      slot->name = plugin_name;
    }
    registrar = slot.get();
  }
  WriteTestLog("MorvEngineGetRegistrarForPlugin engine=" + PointerText(engine) +
               " name=" + Text(plugin_name) + " registrar=" + PointerText(registrar));
  return registrar;
}

MorvMessengerRef MorvRegistrarGetMessenger(MorvRegistrarRef registrar) {
  WriteTestLog("MorvRegistrarGetMessenger registrar=" + PointerText(registrar));
  // The messenger is the registrar's pointer under another type; the messenger functions below
  // only log it and never dereference it.
  return reinterpret_cast<MorvMessengerRef>(registrar);
}

void* MorvRegistrarGetView(MorvRegistrarRef registrar) {
  WriteTestLog("MorvRegistrarGetView registrar=" + PointerText(registrar));
  // Null when the controller was made without a view.
  if (registrar == nullptr || !registrar->engine->controller->view) {
    return nullptr;
  }
  return registrar->engine->controller->view->window;
}

void MorvRegistrarPostTask(MorvRegistrarRef registrar, MorvVoidCallback task, void* user_data) {
  WriteTestLog("MorvRegistrarPostTask registrar=" + PointerText(registrar));
  if (registrar == nullptr || task == nullptr) {
    return;
  }
  // Posted to the probe window, so the task runs later from the message loop rather than inside
  // this call.
  PostMessageW(registrar->engine->controller->probe, kTaskMessage, reinterpret_cast<WPARAM>(task),
               reinterpret_cast<LPARAM>(user_data));
}

void MorvRegistrarSetDestructionCallback(MorvRegistrarRef registrar, MorvVoidCallback callback,
                                         void* user_data) {
  WriteTestLog("MorvRegistrarSetDestructionCallback registrar=" + PointerText(registrar));
  if (registrar != nullptr) {
    // A second call replaces the first; MorvViewControllerDestroy runs the one set last.
    registrar->onDestroy = callback;
    registrar->onDestroyData = user_data;
  }
}

void MorvMessengerSetMessageHandler(MorvMessengerRef messenger, const char* channel,
                                    MorvMessageHandler, void*) {
  // No application module runs here, so no message ever arrives for the handler.
  WriteTestLog("MorvMessengerSetMessageHandler messenger=" + PointerText(messenger) +
               " channel=" + Text(channel));
}

void MorvMessengerSendResponse(MorvMessengerRef messenger, MorvResponseHandle* response,
                               const uint8_t*, size_t data_size) {
  // Only the size is logged; the bytes are ignored.
  WriteTestLog("MorvMessengerSendResponse messenger=" + PointerText(messenger) +
               " response=" + PointerText(response) + " size=" + std::to_string(data_size));
}

void MorvMessengerSend(MorvMessengerRef messenger, const char* channel, const uint8_t*,
                       size_t message_size, MorvReplyCallback reply, void* user_data) {
  WriteTestLog("MorvMessengerSend messenger=" + PointerText(messenger) +
               " channel=" + Text(channel) + " size=" + std::to_string(message_size));
  // The application module would answer; without one the other side has no handler.
  if (reply != nullptr) {
    // Answered at once, inside this call, with no data and size 0.
    reply(nullptr, 0, user_data);
  }
}

}  // extern "C"
