// Where the host's cloud database plug-in keeps documents: the embedded local store, or Cloud
// Firestore itself. Calls block; the plug-in makes them on its worker thread, one at a time per
// backend unless the backend says otherwise.
#pragma once

#include "value.h"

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
