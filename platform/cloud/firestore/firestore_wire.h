// How our values, paths and failures meet the google.firestore.v1 wire messages. Pure functions,
// usable from any thread; everything that fails throws CloudError.
#pragma once

#include "document_backend.h"
#include "value.h"

#include <string>
#include <string_view>

#include "firestore.pb.h"

namespace grpc {
class Status;
}

namespace morv::cloud::firestore {

// The resource names of one project's default database.
struct DatabaseNames {
  explicit DatabaseNames(const std::string& projectId);

  std::string database;   // projects/{p}/databases/(default)
  std::string documents;  // projects/{p}/databases/(default)/documents
};

// A collection as a query names it: its parent (the documents root for a top-level collection,
// else the full name of the document that holds it) and its own last segment.
struct CollectionName {
  std::string parent;
  std::string collectionId;
};

// `collectionPath` is relative to the database root, e.g. "stores" or "stores/abc/users": an odd
// number of non-empty segments. Throws CloudError "invalid-argument" for anything else.
CollectionName collectionName(const DatabaseNames& names, const std::string& collectionPath);

// The write that creates the document `documentPath` (relative, "stores/abc") with `fields`, and
// fails if it already exists. Each top-level ServerTimestamp becomes a request-time transform
// instead of a field; one nested in a map or array throws CloudError "invalid-argument", since the
// database can't place it there.
google::firestore::v1::Write createWrite(const DatabaseNames& names,
                                         const std::string& documentPath, const Fields& fields);

// Values keep their kind; timestamps travel in whole microseconds (the finer part is dropped,
// as the database would). A ServerTimestamp throws CloudError "invalid-argument".
void encodeValue(const Value& value, google::firestore::v1::Value& out);

// The inverse of encodeValue. A kind that we don't read (bytes, references, geo points) throws
// CloudError "unimplemented".
Value decodeValue(const google::firestore::v1::Value& value);

// A document of this database with its path relative to the root. Throws CloudError "internal"
// for a name outside the database.
Document decodeDocument(const DatabaseNames& names, const google::firestore::v1::Document& doc);

// `text` percent-encoded for x-goog-request-params: every byte but letters, digits, "-._~()".
std::string encodeRequestParam(std::string_view text);

// A failed call's status as the error that we show: the code named after the status
// ("unavailable", "already-exists", ...), the text "UNAVAILABLE: " + the server's message.
CloudError errorFromStatus(const grpc::Status& status);

}  // namespace morv::cloud::firestore
