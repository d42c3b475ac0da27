#include "firestore_loader.h"

#include "internal/firestore_module_loader.h"

namespace morv::cloud {

std::unique_ptr<DocumentBackend> loadFirestoreBackend(const AppOptions& options,
                                                      std::chrono::milliseconds callDeadline) {
  // Opened once, on first use, by whichever thread comes first.
  static const internal::FirestoreModuleEntry entry = internal::openFirestoreModule();
  if (entry.create == nullptr) {
    throw CloudError("unimplemented",
                     "the Cloud Firestore backend can't be loaded: " + entry.failure);
  }
  char code[64] = {};
  char message[1024] = {};
  void* backend = entry.create(&options, static_cast<long long>(callDeadline.count()), code,
                               sizeof code, message, sizeof message);
  if (backend == nullptr) {
    throw CloudError(code, message);
  }
  return std::unique_ptr<DocumentBackend>(static_cast<DocumentBackend*>(backend));
}

}  // namespace morv::cloud
