#include "internal/firestore_module_loader.h"

#include <dlfcn.h>

namespace morv::cloud::internal {

FirestoreModuleEntry openFirestoreModule() {
  // Found beside the program through its run path.
  void* module = dlopen(MORV_FIRESTORE_MODULE_FILE, RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    const char* reason = dlerror();
    return {nullptr, reason != nullptr ? reason : "unknown reason"};
  }
  auto create = reinterpret_cast<MorvCreateFirestoreBackendFunction>(
      dlsym(module, MORV_FIRESTORE_MODULE_ENTRY));
  if (create == nullptr) {
    return {nullptr,
            std::string(MORV_FIRESTORE_MODULE_FILE) + " has no " + MORV_FIRESTORE_MODULE_ENTRY};
  }
  return {create, {}};
}

}  // namespace morv::cloud::internal
