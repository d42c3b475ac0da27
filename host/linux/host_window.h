// The main window: hosts the engine's view and, through it, the whole application.
//
// Created by the entry with the engine project, of which it keeps a copy. Owns the engine's view
// controller from OnWindowCreated until the window is closed, and always releases it before the
// native window goes. Main thread only.
#pragma once

#include "base_window.h"
#include "engine_project.h"
#include "morv_engine.h"

#include <memory>

namespace morv::host {

class HostWindow : public BaseWindow {
 public:
  explicit HostWindow(const EngineProject& engineProject);
  ~HostWindow() override;

 protected:
  bool HandleMessage(QEvent* event) override;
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
