#include "backend_factory.h"

#include "local_document_store.h"

#if MORV_HAVE_FIRESTORE_BACKEND
#include "firestore/firestore_backend.h"
#endif

namespace morv::cloud {

std::unique_ptr<DocumentBackend> makeBackend(const AppOptions& options,
                                             const std::string& localStorePath) {
  if (options.projectId.empty()) {
    return std::make_unique<LocalDocumentStore>(localStorePath);
  }
#if MORV_HAVE_FIRESTORE_BACKEND
  return makeFirestoreBackend(options);
#else
  throw CloudError("unimplemented",
                   "this host was built without the Cloud Firestore backend, so "
                   "the project \"" +
                       options.projectId + "\" can't be reached");
#endif
}

}  // namespace morv::cloud
