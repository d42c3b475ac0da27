#include "backend_factory.h"

#include "local_document_store.h"

#include "firestore_loader.h"

namespace morv::cloud {

std::unique_ptr<DocumentBackend> makeBackend(const AppOptions& options,
                                             const std::string& localStorePath) {
  if (options.projectId.empty()) {
    return std::make_unique<LocalDocumentStore>(localStorePath);
  }
  return loadFirestoreBackend(options);
}

}  // namespace morv::cloud
