#include "firestore_loader.h"

#include "firestore_module.h"
#include "lazy_library.h"

namespace morv::cloud {

std::unique_ptr<DocumentBackend> loadFirestoreBackend(const AppOptions& options,
                                                      std::chrono::milliseconds callDeadline) {
  // Beside the host, whose plug-ins this is linked into.
  static engine::LazyLibrary library(MORV_FIRESTORE_MODULE_FILE);
  MorvCreateFirestoreBackendFunction create = nullptr;
  try {
    create = reinterpret_cast<MorvCreateFirestoreBackendFunction>(
        library.resolve(MORV_FIRESTORE_MODULE_ENTRY));
  } catch (const engine::LazyLibraryError& error) {
    throw CloudError("unimplemented", std::string("the Cloud Firestore backend: ") + error.what());
  }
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
