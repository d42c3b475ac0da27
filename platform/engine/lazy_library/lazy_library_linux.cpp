#include "lazy_library.h"

#include <dlfcn.h>

#include <utility>

namespace morv::engine {

LazyLibrary::LazyLibrary(std::string file) : file_(std::move(file)) {}

void* LazyLibrary::resolve(const char* entry) {
  const std::lock_guard lock(mutex_);
  if (handle_ == nullptr) {
    // Called from this binary's own code, so its run path is searched.
    handle_ = dlopen(file_.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
      const char* reason = dlerror();
      throw LazyLibraryError(
          file_ + " can't be loaded: " + (reason != nullptr ? reason : "unknown reason"));
    }
  }
  void* address = dlsym(handle_, entry);
  if (address == nullptr) {
    throw LazyLibraryError(file_ + " has no entry " + entry);
  }
  return address;
}

bool LazyLibrary::isLoaded() const {
  const std::lock_guard lock(mutex_);
  return handle_ != nullptr;
}

}  // namespace morv::engine
