// The module's two exports: the engine binds the module, then runs its entry routine.

#include "main.h"

#include "app_side_bindings.h"
#include "engine_app_binding.h"

#include <exception>

namespace {

QCoro::Task<void> runMain() {
  try {
    co_await morv::main();
  } catch (const std::exception& error) {
    morv::engine::AppBindings::instance().reportStartFailure(QString::fromUtf8(error.what()));
  }
}

}  // namespace

extern "C" {

MORV_APP_EXPORT void MorvAppBind(const MorvAppBinding* binding) {
  morv::engine::AppBindings::attach(binding);
}

MORV_APP_EXPORT void MorvAppMain(void) {
  runMain();
}

}  // extern "C"
