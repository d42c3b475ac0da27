#include "firestore_client.h"

#include "app_side_bindings.h"
#include "channels.h"
#include "cloud_app.h"
#include "document_backend.h"
#include "internal/protocol.h"
#include "value_codec.h"

#include <chrono>
#include <string_view>
#include <utility>

namespace morv::cloud {
namespace {

using channels::ChannelError;
using channels::MethodChannel;

[[noreturn]] void invalidArgument(const std::string& message) {
  throw CloudError("invalid-argument", "[cloud_firestore/invalid-argument] " + message);
}

// The number of segments of `path`, each of which must be non-empty.
size_t countSegments(std::string_view path, const char* what) {
  if (path.empty()) {
    invalidArgument(std::string("a ") + what + " path must not be empty");
  }
  size_t segments = 0;
  size_t start = 0;
  while (true) {
    const size_t slash = path.find('/', start);
    const std::string_view segment = path.substr(start, slash - start);
    if (segment.empty()) {
      invalidArgument("the " + std::string(what) + " path \"" + std::string(path) +
                      "\" has an empty segment");
    }
    ++segments;
    if (slash == std::string_view::npos) {
      return segments;
    }
    start = slash + 1;
  }
}

std::string lastSegment(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Calls the database plug-in; its failures become CloudErrors that say where they come from.
QCoro::Task<Json> callDatabase(std::string method, Json args) {
  MethodChannel channel(engine::AppBindings::instance().messenger(), protocol::kFirestoreChannel);
  try {
    co_return co_await channel.invoke(std::move(method), std::move(args));
  } catch (const ChannelError& error) {
    throw CloudError(error.code(), "[cloud_firestore/" + error.code() + "] " + error.detail());
  }
}

}  // namespace

Timestamp toTimestamp(const QDateTime& dateTime) {
  if (!dateTime.isValid()) {
    invalidArgument("an invalid date-time can't be stored");
  }
  return timestampSinceEpoch(std::chrono::milliseconds(dateTime.toMSecsSinceEpoch()));
}

Firestore Firestore::instance() {
  if (!CloudApp::defaultAppOptions()) {
    throw CloudError("no-app", std::string("[core/no-app] No cloud app named \"") +
                                   kDefaultAppName +
                                   "\" has been created; call CloudApp::initializeDefault first");
  }
  return Firestore(kDefaultAppName);
}

CollectionReference Firestore::collection(const std::string& path) const {
  return CollectionReference(appName_, path);
}

DocumentReference::DocumentReference(std::string appName, std::string path)
    : appName_(std::move(appName)), path_(std::move(path)) {
  if (countSegments(path_, "document") % 2 != 0) {
    invalidArgument("\"" + path_ + "\" names a collection, not a document");
  }
  id_ = lastSegment(path_);
}

CollectionReference DocumentReference::collection(const std::string& path) const {
  return CollectionReference(appName_, path_ + "/" + path);
}

CollectionReference DocumentReference::parent() const {
  return CollectionReference(appName_, path_.substr(0, path_.size() - id_.size() - 1));
}

CollectionReference::CollectionReference(std::string appName, std::string path)
    : appName_(std::move(appName)), path_(std::move(path)) {
  if (countSegments(path_, "collection") % 2 != 1) {
    invalidArgument("\"" + path_ + "\" names a document, not a collection");
  }
  id_ = lastSegment(path_);
}

DocumentReference CollectionReference::doc(const std::string& path) const {
  if (path.empty()) {
    invalidArgument("a document id must not be empty");
  }
  return DocumentReference(appName_, path_ + "/" + path);
}

QCoro::Task<DocumentReference> CollectionReference::add(Fields fields) const {
  Json args = Json::object();
  args["app"] = appName_;
  args["collection"] = path_;
  args["fields"] = encodeFields(fields);
  const std::string appName = appName_;
  const Json result = co_await callDatabase(protocol::kAdd, std::move(args));
  co_return DocumentReference(appName, protocol::textMember(result, "path"));
}

Query CollectionReference::where(std::string field, Value isEqualTo) const {
  if (field.empty()) {
    invalidArgument("a field name must not be empty");
  }
  return Query(*this, std::move(field), std::move(isEqualTo));
}

const Value* QueryDocumentSnapshot::get(const std::string& name) const {
  for (const auto& [fieldName, value] : fields) {
    if (fieldName == name) {
      return &value;
    }
  }
  return nullptr;
}

Query::Query(CollectionReference collection, std::string field, Value value)
    : collection_(std::move(collection)), field_(std::move(field)), value_(std::move(value)) {}

Query Query::limit(int count) const {
  if (count <= 0) {
    invalidArgument("a query's limit must be greater than 0, not " + std::to_string(count));
  }
  Query limited = *this;
  limited.limit_ = count;
  return limited;
}

QCoro::Task<QuerySnapshot> Query::get() const {
  Json args = Json::object();
  args["app"] = collection_.appName_;
  args["collection"] = collection_.path();
  args["field"] = field_;
  args["value"] = encodeValue(value_);
  if (limit_) {
    args["limit"] = *limit_;
  }
  const std::string appName = collection_.appName_;
  const Json result = co_await callDatabase(protocol::kQuery, std::move(args));
  if (!result.is_object() || !result.contains("documents") || !result["documents"].is_array()) {
    throw CloudError("internal", "[cloud_firestore/internal] the host's answer holds no documents");
  }
  QuerySnapshot snapshot;
  for (const Json& item : result["documents"]) {
    Document document = decodeDocument(item);
    snapshot.docs.push_back(QueryDocumentSnapshot{
        document.id, DocumentReference(appName, document.path), std::move(document.fields)});
  }
  co_return snapshot;
}

}  // namespace morv::cloud
