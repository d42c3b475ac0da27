// Where the host's cloud database plug-in keeps documents: the embedded local store, or Cloud
// Firestore itself. Calls block; the plug-in makes them on its worker threads, so a backend takes
// calls from several threads at once.
#pragma once

#include "value.h"

#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

namespace morv::cloud {

// A failed call: `code` names the kind ("unavailable", "already-exists", "invalid-argument",
// "permission-denied", "internal", ...), what() is the readable text shown to the user.
class CloudError : public std::runtime_error {
 public:
  CloudError(std::string code, const std::string& message)
      : std::runtime_error(message), code_(std::move(code)) {}
  const std::string& code() const { return code_; }

 private:
  std::string code_;
};

// How long a call to Cloud Firestore may take before it fails with "deadline-exceeded", unless
// the plug-in is told otherwise: Google's own clients give a commit 60 s. Our one query reads at
// most one document, so it gets no longer than that.
inline constexpr std::chrono::milliseconds kDefaultCallDeadline = std::chrono::seconds(60);

class DocumentBackend {
 public:
  virtual ~DocumentBackend() = default;

  // Creates a new document with a generated id in `collectionPath` ("stores",
  // "stores/{id}/users"); server-timestamp fields become the backend's time of the write.
  // Returns the new document's path. Throws CloudError.
  virtual Document add(const std::string& collectionPath, const Fields& fields) = 0;

  // The documents of `collectionPath` whose field `field` equals `value`, at most `limit`, in the
  // backend's default order. Throws CloudError.
  virtual std::vector<Document> queryEqual(const std::string& collectionPath,
                                           const std::string& field, const Value& value,
                                           int limit) = 0;

  // Called on the UI thread when the host shuts down: calls in flight should fail promptly.
  virtual void cancelPending() {}
};

// A new document id as Firestore's client libraries make them: 20 characters from the 62 letters
// and digits, drawn without bias from the secure random source.
std::string generateDocumentId();

}  // namespace morv::cloud
