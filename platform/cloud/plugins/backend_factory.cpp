#include "backend_factory.h"

#include "firestore_loader.h"
#include "lazy_library.h"
#include "local_store_module.h"

#include <atomic>
#include <mutex>
#include <utility>

namespace morv::cloud {

namespace {

std::atomic<std::chrono::milliseconds::rep> deadlineMs{kDefaultCallDeadline.count()};

struct TestingMaker {
  std::mutex mutex;
  BackendMaker maker;
};

TestingMaker& testingMaker() {
  static TestingMaker instance;
  return instance;
}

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
                                             const std::string& localStorePath,
                                             std::chrono::milliseconds callDeadline) {
  BackendMaker maker;
  {
    std::lock_guard lock(testingMaker().mutex);
    maker = testingMaker().maker;
  }
  if (maker) {
    return maker(options);
  }
  if (options.projectId.empty()) {
    // Its calls are bounded by the wait for a busy file; nothing else keeps them.
    return loadLocalStore(localStorePath);
  }
  return loadFirestoreBackend(options, callDeadline);
}

std::chrono::milliseconds callDeadline() {
  return std::chrono::milliseconds(deadlineMs.load());
}

void setCallDeadline(std::chrono::milliseconds deadline) {
  deadlineMs = deadline.count();
}

void setBackendMakerForTesting(BackendMaker maker) {
  std::lock_guard lock(testingMaker().mutex);
  testingMaker().maker = std::move(maker);
}

}  // namespace morv::cloud
