// A library in a folder of its own that loads morv_lazy_target.dll on first use, as the
// application module in data\ loads the bar chart's library, for lazy_library_win_test.cpp.

#include "lazy_library.h"

extern "C" __declspec(dllexport) const char* MorvLazyUserTargetMark() {
  static morv::engine::LazyLibrary library("morv_lazy_target.dll");
  try {
    return reinterpret_cast<const char* (*)()>(library.resolve("MorvLazyTargetMark"))();
  } catch (const morv::engine::LazyLibraryError&) {
    return "not loaded";
  }
}
