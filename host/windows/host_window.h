// The main window: a Win32Window that hosts the engine's view and, through it, the whole
// application.
//
// Constructed by the entry with the engine project, of which it keeps a copy. Once its native
// window exists it creates the engine's view controller at the client size, registers the native
// plug-ins, embeds the view and shows itself after the engine's next frame. It owns the view
// controller from then until the native window is destroyed, and always releases it before the
// native window goes. Main thread only.
#pragma once

#include "engine_project.h"
#include "morv_engine.h"
#include "win32_window.h"

#include <memory>

namespace morv::host {

class HostWindow : public Win32Window {
 public:
  explicit HostWindow(const EngineProject& engineProject);
  ~HostWindow() override;

 protected:
  // Offers every message to the engine first; passes font changes on to it.
  LRESULT HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) override;
  // True when the engine's view is up in the window.
  bool OnWindowCreated() override;
  void OnWindowDestroyed() override;

 private:
  struct ViewControllerDeleter {
    void operator()(MorvViewController* controller) const { MorvViewControllerDestroy(controller); }
  };
  void ReleaseViewController();

  EngineProject project;
  std::unique_ptr<MorvViewController, ViewControllerDeleter> viewController;
};

}  // namespace morv::host
