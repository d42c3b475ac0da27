// The embedded document store that stands in for Cloud Firestore when no cloud project is
// configured: one SQLite file, shared by every process (every profile) that opens it.
//
// The file is opened on the first call, so a store can be made on one thread and used on
// another; a failed open is tried again by the next call, and a file that was deleted or replaced
// while open is opened (or created) again by the next call. Calls may come from several threads:
// they take turns on the one connection. cancelPending() may come from any thread. Every write is
// one transaction; a busy file is waited for (up to the busy timeout) so that two processes can
// write to it in turn.
#pragma once

#include "document_backend.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>

namespace morv::cloud {

namespace internal {
class LocalStoreConnection;
}

class LocalDocumentStore final : public DocumentBackend {
 public:
  // Keeps its documents in `path` (created, with its folder, on first use).
  explicit LocalDocumentStore(std::string path,
                              std::chrono::milliseconds busyTimeout = std::chrono::seconds(5));
  ~LocalDocumentStore() override;
  LocalDocumentStore(const LocalDocumentStore&) = delete;
  LocalDocumentStore& operator=(const LocalDocumentStore&) = delete;

  // Server-timestamp values (also inside maps) become the store's UTC time of the write, to the
  // microsecond; inside an array they are refused, as Cloud Firestore refuses them. Field names
  // must be non-empty and unique within their map. Failures: "invalid-argument" for a bad path or
  // fields, "permission-denied" for a read-only file, "unavailable" for a file that can't be
  // opened or stays locked, "data-loss" for a damaged file, "cancelled" after cancelPending();
  // the text names the file and gives SQLite's own message.
  Document add(const std::string& collectionPath, const Fields& fields) override;

  // Compares kinds exactly: a text matches only the same text, byte for byte; an integer never
  // matches a double. The documents come ordered by id.
  std::vector<Document> queryEqual(const std::string& collectionPath, const std::string& field,
                                   const Value& value, int limit) override;

  // Fails the call in flight (also one waiting for a busy file) and every later call.
  void cancelPending() override;

  const std::string& path() const { return path_; }

 private:
  internal::LocalStoreConnection& open();
  static int onBusy(void* self, int attempts);

  std::string path_;
  std::chrono::milliseconds busyTimeout_;
  std::atomic<bool> cancelled_{false};
  std::mutex callMutex_;        // one call at a time on the connection
  std::mutex connectionMutex_;  // guards connection_ against cancelPending() from another thread
  std::unique_ptr<internal::LocalStoreConnection> connection_;
};

}  // namespace morv::cloud
