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

// The engine calls both: nothing is thrown back into it.
extern "C" {

MORV_APP_EXPORT void MorvAppBind(const MorvAppBinding* binding) {
  try {
    morv::engine::AppBindings::attach(binding);
  } catch (...) {
    // Unbound, the entry routine can't start; the view stays empty.
  }
}

MORV_APP_EXPORT void MorvAppMain(void) {
  try {
    runMain();
  } catch (...) {
    // Memory ran out before the first screen could be made, or nothing is bound.
  }
}

}  // extern "C"
