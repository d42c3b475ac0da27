#include "backend_factory.h"

#include "local_document_store.h"

#include "firestore_loader.h"

#include <atomic>

namespace morv::cloud {

namespace {
std::atomic<std::chrono::milliseconds::rep> deadlineMs{kDefaultCallDeadline.count()};
}  // namespace

std::unique_ptr<DocumentBackend> makeBackend(const AppOptions& options,
                                             const std::string& localStorePath,
                                             std::chrono::milliseconds callDeadline) {
  if (options.projectId.empty()) {
    // Its calls are bounded by the wait for a busy file; nothing else keeps them.
    return std::make_unique<LocalDocumentStore>(localStorePath);
  }
  return loadFirestoreBackend(options, callDeadline);
}

std::chrono::milliseconds callDeadline() {
  return std::chrono::milliseconds(deadlineMs.load());
}

void setCallDeadline(std::chrono::milliseconds deadline) {
  deadlineMs = deadline.count();
}

}  // namespace morv::cloud
