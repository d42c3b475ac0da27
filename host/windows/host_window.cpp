#include "host_window.h"

#include "plugin_registrant.h"

#include <utility>
#include <vector>

namespace morv::host {

namespace {

// The next-frame call-back holds only the window; the engine that keeps it belongs to the view
// controller, which the window owns, so it can't outlive the window.
void RevealAfterFrame(void* window) noexcept {
  static_cast<HostWindow*>(window)->RevealWindow();
}

}  // namespace

HostWindow::HostWindow(const EngineProject& engineProject) : project(engineProject) {}

HostWindow::~HostWindow() {
  // The base destructor's CloseWindow runs only the base's (empty) hook, so the view controller
  // goes here, before the native window.
  ReleaseViewController();
}

bool HostWindow::OnWindowCreated() {
  if (!Win32Window::OnWindowCreated()) {
    return false;
  }
  const RECT client = ClientRectangle();
  std::vector<const char*> argv;
  const MorvEngineProject cProject = project.toC(argv);
  std::unique_ptr<MorvViewController, ViewControllerDeleter> created(
      MorvViewControllerCreate(client.right - client.left, client.bottom - client.top, &cProject));
  std::swap(viewController, created);
  created.reset();  // a controller held before goes only after the new one is stored

  MorvEngineRef engine = MorvViewControllerGetEngine(viewController.get());
  MorvViewRef view = MorvViewControllerGetView(viewController.get());
  if (engine == nullptr || view == nullptr) {
    return false;
  }
  // Plug-ins first, so that they serve the application's first messages; the redraw only after
  // the call-back is in place, so that the frame it brings shows the window.
  RegisterNativePlugins(engine);
  EmbedChildWindow(static_cast<HWND>(MorvViewGetNativeWindow(view)));
  MorvEngineSetNextFrameCallback(engine, &RevealAfterFrame, this);
  MorvViewControllerForceRedraw(viewController.get());
  return true;
}

LRESULT HostWindow::HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (viewController) {
    intptr_t result = 0;
    if (MorvViewControllerHandleTopLevelWindowProc(viewController.get(), window, message, wparam,
                                                   lparam, &result)) {
      return result;
    }
    if (message == WM_FONTCHANGE) {
      MorvEngineReloadSystemFonts(MorvViewControllerGetEngine(viewController.get()));
    }
  }
  return Win32Window::HandleMessage(window, message, wparam, lparam);
}

void HostWindow::OnWindowDestroyed() {
  ReleaseViewController();
  Win32Window::OnWindowDestroyed();
}

void HostWindow::ReleaseViewController() {
  // The field is empty while the controller is being destroyed.
  auto released = std::move(viewController);
  released.reset();
}

}  // namespace morv::host
