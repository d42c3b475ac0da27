// The application's cloud database client: references to collections and documents, adding a
// document, and a query with one equality filter.
//
// References and queries are plain values that name a place; only add() and get() talk to the
// host, over the engine's channel, and complete on the UI thread. A failed call completes with a
// CloudError whose code() names the kind ("unavailable", "permission-denied", ...) and whose
// what() reads "[cloud_firestore/<code>] <text>". UI thread only.
#pragma once

#include "value.h"

#include <QCoro/QCoroTask>
#include <QDateTime>

#include <optional>
#include <string>
#include <vector>

namespace morv::cloud {

class CollectionReference;
class DocumentReference;
class Query;

// The value that the database replaces by its own time of the write.
class FieldValue {
 public:
  static Value serverTimestamp() { return ServerTimestamp{}; }
};

// The instant of `dateTime` (local or UTC), to the millisecond. An invalid date-time throws
// CloudError("invalid-argument").
Timestamp toTimestamp(const QDateTime& dateTime);

// The default database of an app.
class Firestore {
 public:
  // The default app's database. Throws CloudError("no-app") before CloudApp::initializeDefault
  // has succeeded.
  static Firestore instance();

  // The collection at `path` ("stores", "stores/{id}/users"). Throws CloudError
  // ("invalid-argument") when `path` has an empty segment or names a document.
  CollectionReference collection(const std::string& path) const;

  const std::string& appName() const { return appName_; }

 private:
  explicit Firestore(std::string appName) : appName_(std::move(appName)) {}
  std::string appName_;
};

class DocumentReference {
 public:
  const std::string& id() const { return id_; }
  // From the database root: "stores/{id}".
  const std::string& path() const { return path_; }
  // The sub-collection `path` below this document; throws like Firestore::collection.
  CollectionReference collection(const std::string& path) const;
  CollectionReference parent() const;

  friend bool operator==(const DocumentReference&, const DocumentReference&) = default;

 private:
  friend class CollectionReference;
  friend class Query;
  DocumentReference(std::string appName, std::string path);
  std::string appName_;
  std::string path_;
  std::string id_;
};

class CollectionReference {
 public:
  // The last segment: "users" for "stores/{id}/users".
  const std::string& id() const { return id_; }
  const std::string& path() const { return path_; }

  // The document `path` in this collection: an id, or a longer path that ends in a document
  // ("{id}/users/{id}"). Throws CloudError("invalid-argument") when `path` is empty, has an
  // empty segment or names a collection.
  DocumentReference doc(const std::string& path) const;

  // Adds a document with a generated id and `fields`, in their order; server-timestamp values
  // become the database's time of the write. Completes with the new document's reference once
  // the database has the write.
  QCoro::Task<DocumentReference> add(Fields fields) const;

  // The documents whose field `field` (a top-level field name) equals `isEqualTo`, kind and all:
  // the text "MRV-AB23" matches neither "mrv-ab23" nor a number.
  Query where(std::string field, Value isEqualTo) const;

  friend bool operator==(const CollectionReference&, const CollectionReference&) = default;

 private:
  friend class Firestore;
  friend class DocumentReference;
  friend class Query;
  CollectionReference(std::string appName, std::string path);
  std::string appName_;
  std::string path_;
  std::string id_;
};

struct QueryDocumentSnapshot {
  std::string id;
  DocumentReference reference;
  Fields fields;
  // The field `name`, or nullptr when the document has none.
  const Value* get(const std::string& name) const;
};

struct QuerySnapshot {
  std::vector<QueryDocumentSnapshot> docs;
  bool empty() const { return docs.empty(); }
  size_t size() const { return docs.size(); }
};

class Query {
 public:
  // At most `count` documents; throws CloudError("invalid-argument") unless `count` > 0.
  Query limit(int count) const;

  // Reads the matching documents once, in the database's default order (by document id).
  QCoro::Task<QuerySnapshot> get() const;

 private:
  friend class CollectionReference;
  Query(CollectionReference collection, std::string field, Value value);
  CollectionReference collection_;
  std::string field_;
  Value value_;
  std::optional<int> limit_;
};

}  // namespace morv::cloud
