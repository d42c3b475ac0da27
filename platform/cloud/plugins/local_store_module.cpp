// The exported entry of the local store's library.

#include "local_store_module.h"
#include "local_document_store.h"

#include <memory>

extern "C" MORV_MODULE_EXPORT void* MorvCreateLocalDocumentStore(const char* path) {
  try {
    // The caller takes it over at once.
    return std::make_unique<morv::cloud::LocalDocumentStore>(path).release();
  } catch (...) {
    return nullptr;
  }
}
