#include "firestore_loader.h"

#include "firestore/firestore_module.h"

#include <dlfcn.h>

#include <mutex>

namespace morv::cloud {

namespace {

MorvCreateFirestoreBackendFunction loadEntry() {
  static std::once_flag once;
  static MorvCreateFirestoreBackendFunction entry = nullptr;
  static std::string failure;
  std::call_once(once, [] {
    // Found beside the program (its run path); the library stays loaded for the rest of the run.
    void* module = dlopen(MORV_FIRESTORE_MODULE_FILE, RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
      const char* reason = dlerror();
      failure = reason != nullptr ? reason : "unknown reason";
      return;
    }
    entry = reinterpret_cast<MorvCreateFirestoreBackendFunction>(
        dlsym(module, MORV_FIRESTORE_MODULE_ENTRY));
    if (entry == nullptr) {
      failure = std::string(MORV_FIRESTORE_MODULE_FILE) + " has no " + MORV_FIRESTORE_MODULE_ENTRY;
    }
  });
  if (entry == nullptr) {
    throw CloudError("unimplemented", "the Cloud Firestore backend can't be loaded: " + failure);
  }
  return entry;
}

}  // namespace

std::unique_ptr<DocumentBackend> loadFirestoreBackend(const AppOptions& options,
                                                      std::chrono::milliseconds callDeadline) {
  MorvCreateFirestoreBackendFunction create = loadEntry();
  char code[64] = {};
  char message[1024] = {};
  void* backend = create(&options, static_cast<long long>(callDeadline.count()), code, sizeof code,
                         message, sizeof message);
  if (backend == nullptr) {
    throw CloudError(code, message);
  }
  return std::unique_ptr<DocumentBackend>(static_cast<DocumentBackend*>(backend));
}

}  // namespace morv::cloud
