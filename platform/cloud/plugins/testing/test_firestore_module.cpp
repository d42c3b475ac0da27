// Stands in for the Firestore backend's library (which needs gRPC for Windows) in
// firestore_loader_win_test.cpp: morvfirestore.dll, built twice and told apart by
// MORV_TEST_MODULE_MARK: one beside the probe program, one decoy elsewhere.

#include "app_options.h"
#include "document_backend.h"
#include "firestore_module.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using morv::cloud::Document;
using morv::cloud::DocumentBackend;
using morv::cloud::Fields;
using morv::cloud::Value;

// Every document it adds is named after the module's mark.
class MarkedBackend : public DocumentBackend {
 public:
  Document add(const std::string& collectionPath, const Fields&) override {
    return {collectionPath + "/" + MORV_TEST_MODULE_MARK, MORV_TEST_MODULE_MARK, {}};
  }
  std::vector<Document> queryEqual(const std::string&, const std::string&, const Value&,
                                   int) override {
    return {};
  }
};

void copyText(const char* text, char* buffer, size_t size) {
  const size_t length = std::min(std::strlen(text), size - 1);
  std::memcpy(buffer, text, length);
  buffer[length] = '\0';
}

}  // namespace

extern "C" {

MORV_FIRESTORE_EXPORT void* MorvCreateFirestoreBackend(const void* options, long long, char* code,
                                                       size_t code_size, char* message,
                                                       size_t message_size) {
  if (static_cast<const morv::cloud::AppOptions*>(options)->projectId == "refused") {
    copyText("permission-denied", code, code_size);
    copyText("the test module refuses this project", message, message_size);
    return nullptr;
  }
  return std::make_unique<MarkedBackend>().release();
}

// Not marked: the test makes sure that the library exports only what is.
void MorvTestFirestoreModuleInternal(void) {}

}  // extern "C"
