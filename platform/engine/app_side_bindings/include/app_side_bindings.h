// The application module's side of the engine's binding (engine_app_binding.h), in C++: its
// messenger toward the plug-ins, its assets folder, and the hand-over of its root widget.
//
// One process-wide instance, attached by the engine (through MorvAppBind) before the module's entry
// routine runs (by a test, from a headless engine). UI thread only.
#pragma once

#include "channels.h"
#include "engine_app_binding.h"

#include <QString>

#include <memory>

class QWidget;

namespace morv::engine {

class AppBindings {
 public:
  // The attached bindings; throws std::logic_error when neither the engine nor a test attached any.
  static AppBindings& instance();

  // Attaches the engine's table. The table must outlive the bindings.
  static void attach(const MorvAppBinding* binding);
  static void detach();
  static bool isAttached();

  channels::BinaryMessenger& messenger() { return *messenger_; }
  const QString& assetsPath() const { return assetsPath_; }

  // Hands the root widget to the engine's view, which takes ownership.
  void setRoot(QWidget* root);
  void reportStartFailure(const QString& message);

  ~AppBindings();
  AppBindings(const AppBindings&) = delete;
  AppBindings& operator=(const AppBindings&) = delete;

 private:
  AppBindings(const MorvAppBinding* binding, std::unique_ptr<channels::BinaryMessenger> messenger,
              QString assetsPath);

  const MorvAppBinding* binding_;
  std::unique_ptr<channels::BinaryMessenger> messenger_;
  QString assetsPath_;
};

}  // namespace morv::engine
