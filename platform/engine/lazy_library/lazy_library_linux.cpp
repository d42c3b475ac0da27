#include "lazy_library.h"

#include <dlfcn.h>

namespace morv::engine {

void* LazyLibrary::load(const std::string& file) {
  // Called from this binary's own code, so its run path is searched.
  void* library = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    const char* reason = dlerror();
    throw LazyLibraryError(file +
                           " can't be loaded: " + (reason != nullptr ? reason : "unknown reason"));
  }
  return library;
}

void* LazyLibrary::find(void* library, const char* entry) {
  return dlsym(library, entry);
}

}  // namespace morv::engine
