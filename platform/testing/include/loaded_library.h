// Whether a library is mapped into this test process already, for tests of what is loaded on
// first use only.
#pragma once

#include <dlfcn.h>

namespace morv::testing {

// True when the library `file` (a file name, as the loader knows it) is loaded. Loads nothing.
inline bool isLibraryLoaded(const char* file) {
  void* handle = dlopen(file, RTLD_NOW | RTLD_NOLOAD);
  if (handle != nullptr) {
    dlclose(handle);  // only the reference just taken
  }
  return handle != nullptr;
}

}  // namespace morv::testing
