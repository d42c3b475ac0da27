// Stands in for the libraries that are loaded on first use and need Qt for Windows (the bar chart,
// the print preview, the local store), in module_entry_win_test.cpp: each DLL is built from this
// file under the real library's name, with that library's entries marked as the real one marks
// them. MORV_TEST_MODULE says which.

#include "module_entry.h"

#if MORV_TEST_MODULE == 1
#include "bar_chart_module.h"

extern "C" MORV_MODULE_EXPORT morv::barchart::BarChart* MorvCreateBarChart(
    const morv::barchart::BarChartSpec&, std::string& error) {
  error = "the test chart library";
  return nullptr;
}

#elif MORV_TEST_MODULE == 2
#include "morv_engine.h"
#include "print_preview_module.h"

extern "C" {
MORV_MODULE_EXPORT void MorvPrintPreviewHandleMessage(MorvMessengerRef, const char*, const uint8_t*,
                                                      size_t, MorvResponseHandle*, void*) {}
MORV_MODULE_EXPORT void MorvPrintPreviewEngineDestroyed(void*) {}
}

#elif MORV_TEST_MODULE == 3
#include "local_store_module.h"

extern "C" MORV_MODULE_EXPORT void* MorvCreateLocalDocumentStore(const char*) {
  return nullptr;
}
#endif

// Not marked: the test makes sure that the library exports only what is.
extern "C" void MorvTestLoadedModuleInternal(void) {}
