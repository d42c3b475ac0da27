#include "lazy_library.h"

#include <utility>

namespace morv::engine {

LazyLibrary::LazyLibrary(std::string file) : file_(std::move(file)) {}

void* LazyLibrary::resolve(const char* entry) {
  const std::lock_guard lock(mutex_);
  if (handle_ == nullptr) {
    handle_ = load(file_);
  }
  void* address = find(handle_, entry);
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
