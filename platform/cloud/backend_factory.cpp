#include "backend_factory.h"

#include "firestore_loader.h"
#include "lazy_library.h"
#include "local_store_module.h"

namespace morv::cloud {

namespace {

std::unique_ptr<DocumentBackend> loadLocalStore(const std::string& path) {
  static engine::LazyLibrary library(MORV_LOCAL_STORE_MODULE_FILE);
  MorvCreateLocalDocumentStoreFunction create = nullptr;
  try {
    create = reinterpret_cast<MorvCreateLocalDocumentStoreFunction>(
        library.resolve(MORV_LOCAL_STORE_MODULE_ENTRY));
  } catch (const engine::LazyLibraryError& error) {
    throw CloudError("unavailable", std::string("the local document store: ") + error.what());
  }
  void* store = create(path.c_str());
  if (store == nullptr) {
    throw CloudError("resource-exhausted", "the local document store could not be made");
  }
  return std::unique_ptr<DocumentBackend>(static_cast<DocumentBackend*>(store));
}

}  // namespace

std::unique_ptr<DocumentBackend> makeBackend(const AppOptions& options,
                                             const std::string& localStorePath) {
  if (options.projectId.empty()) {
    return loadLocalStore(localStorePath);
  }
  return loadFirestoreBackend(options);
}

}  // namespace morv::cloud
