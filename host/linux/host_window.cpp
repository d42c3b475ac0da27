#include "host_window.h"

#include "plugin_registrant.h"

#include <QEvent>

namespace morv::host {

HostWindow::HostWindow(const EngineProject& engineProject) : project(engineProject) {}

HostWindow::~HostWindow() {
  // The base destructor only runs its own (empty) hook, so the view controller goes here, before
  // the native window.
  ReleaseViewController();
}

bool HostWindow::OnWindowCreated() {
  if (!BaseWindow::OnWindowCreated()) {
    return false;
  }
  const QRect client = ClientRectangle();
  std::vector<const char*> argv;
  const MorvEngineProject cProject = project.toC(argv);
  std::unique_ptr<MorvViewController, ViewControllerDeleter> created(
      MorvViewControllerCreate(client.width(), client.height(), &cProject));
  std::swap(viewController, created);
  created.reset();  // a controller held before goes only after the new one is stored

  MorvEngineRef engine = MorvViewControllerGetEngine(viewController.get());
  MorvViewRef view = MorvViewControllerGetView(viewController.get());
  if (engine == nullptr || view == nullptr) {
    return false;
  }
  // Plug-ins first, so that they serve the application's first messages; the redraw only after
  // the call-back is in place, so the first frame shows the window.
  RegisterNativePlugins(engine);
  EmbedChildWindow(static_cast<QWidget*>(MorvViewGetNativeWindow(view)));
  MorvEngineSetNextFrameCallback(
      engine, [](void* window) { static_cast<HostWindow*>(window)->RevealWindow(); }, this);
  MorvViewControllerForceRedraw(viewController.get());
  return true;
}

bool HostWindow::HandleMessage(QEvent* event) {
  if (viewController) {
    intptr_t result = 0;
    if (MorvViewControllerHandleTopLevelWindowProc(viewController.get(), nativeWindow(),
                                                   static_cast<uint32_t>(event->type()), 0,
                                                   reinterpret_cast<intptr_t>(event), &result)) {
      return true;
    }
    if (event->type() == QEvent::ApplicationFontChange || event->type() == QEvent::FontChange) {
      MorvEngineReloadSystemFonts(MorvViewControllerGetEngine(viewController.get()));
    }
  }
  return BaseWindow::HandleMessage(event);
}

void HostWindow::OnWindowDestroyed() {
  ReleaseViewController();
  BaseWindow::OnWindowDestroyed();
}

void HostWindow::ReleaseViewController() {
  // The field is empty while the controller is being destroyed.
  auto released = std::move(viewController);
  released.reset();
}

}  // namespace morv::host
