// Stands in for the application module (which needs Qt for Windows) in
// engine_app_binding_win_test.cpp: data\app.dll with the module's two entries, marked as the real
// module marks them.

#include "engine_app_binding.h"

namespace {
const MorvAppBinding* bound = nullptr;
}  // namespace

extern "C" {

MORV_APP_EXPORT void MorvAppBind(const MorvAppBinding* binding) {
  bound = binding;
}

MORV_APP_EXPORT void MorvAppMain(void) {
  if (bound != nullptr && bound->report_start_failure != nullptr) {
    bound->report_start_failure(bound->engine, "the test module's entry routine ran");
  }
}

// Not marked: the test makes sure that the module exports only what is.
void MorvTestAppModuleInternal(void) {}

}  // extern "C"
