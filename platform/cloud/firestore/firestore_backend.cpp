#include "firestore_backend.h"

#include "firestore_wire.h"
#include "system_roots.h"

#include <grpcpp/grpcpp.h>

#include <chrono>
#include <cstdlib>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "firestore.grpc.pb.h"

namespace morv::cloud {

namespace {

namespace v1 = google::firestore::v1;

constexpr const char* kProductionHost = "firestore.googleapis.com:443";

std::string emulatorHost() {
  const char* host = std::getenv("FIRESTORE_EMULATOR_HOST");
  return host ? host : "";
}

std::shared_ptr<grpc::Channel> makeChannel(const std::string& emulator) {
  grpc::ChannelArguments args;
  if (!emulator.empty()) {
    return grpc::CreateCustomChannel(emulator, grpc::InsecureChannelCredentials(), args);
  }
  grpc::SslCredentialsOptions ssl;
  ssl.pem_root_certs = systemRootCertificates();
  return grpc::CreateCustomChannel(kProductionHost, grpc::SslCredentials(ssl), args);
}

// One Firestore database over one channel. Calls may come from any thread (the plug-in makes them
// on its worker thread); cancelPending() may be called from another one at any time.
class FirestoreBackend final : public DocumentBackend {
 public:
  FirestoreBackend(std::shared_ptr<grpc::Channel> channel, const std::string& projectId,
                   bool emulator, std::chrono::milliseconds callDeadline)
      : stub_(v1::Firestore::NewStub(std::move(channel))),
        names_(projectId),
        emulator_(emulator),
        callDeadline_(callDeadline) {}

  Document add(const std::string& collectionPath, const Fields& fields) override {
    firestore::collectionName(names_, collectionPath);  // throws for a malformed path
    Document doc;
    doc.id = generateDocumentId();
    doc.path = collectionPath + "/" + doc.id;
    doc.fields = fields;

    v1::CommitRequest request;
    request.set_database(names_.database);
    *request.add_writes() = firestore::createWrite(names_, doc.path, fields);

    grpc::ClientContext context;
    prepare(context, "database=" + firestore::encodeRequestParam(names_.database));
    PendingCall pending(*this, context);
    v1::CommitResponse response;
    const grpc::Status status = stub_->Commit(&context, request, &response);
    if (!status.ok()) {
      throw firestore::errorFromStatus(status);
    }
    return doc;
  }

  std::vector<Document> queryEqual(const std::string& collectionPath, const std::string& field,
                                   const Value& value, int limit) override {
    const firestore::CollectionName collection = firestore::collectionName(names_, collectionPath);
    v1::RunQueryRequest request;
    request.set_parent(collection.parent);
    auto* query = request.mutable_structured_query();
    query->add_from()->set_collection_id(collection.collectionId);
    auto* filter = query->mutable_where()->mutable_field_filter();
    filter->mutable_field()->set_field_path(field);
    filter->set_op(v1::StructuredQuery::FieldFilter::EQUAL);
    firestore::encodeValue(value, *filter->mutable_value());
    query->mutable_limit()->set_value(limit);

    grpc::ClientContext context;
    prepare(context, "parent=" + firestore::encodeRequestParam(collection.parent));
    PendingCall pending(*this, context);
    std::vector<Document> documents;
    std::unique_ptr<grpc::ClientReader<v1::RunQueryResponse>> reader =
        stub_->RunQuery(&context, request);
    v1::RunQueryResponse response;
    // A document that we can't decode still lets the stream run out, so the call ends cleanly.
    std::exception_ptr decodeError;
    while (reader->Read(&response)) {
      if (response.has_document() && !decodeError) {
        try {
          documents.push_back(firestore::decodeDocument(names_, response.document()));
        } catch (const CloudError&) {
          decodeError = std::current_exception();
        }
      }
    }
    const grpc::Status status = reader->Finish();
    if (!status.ok()) {
      throw firestore::errorFromStatus(status);
    }
    if (decodeError) {
      std::rethrow_exception(decodeError);
    }
    return documents;
  }

  // Every call in flight fails with "cancelled", and so does every later one: the host calls this
  // as it shuts down, and a call that was just about to start must not hang it either.
  void cancelPending() override {
    std::lock_guard lock(mutex_);
    cancelled_ = true;
    for (grpc::ClientContext* context : pending_) {
      context->TryCancel();
    }
  }

 private:
  // Keeps a call's context reachable for cancelPending() while the call runs.
  class PendingCall {
   public:
    PendingCall(FirestoreBackend& backend, grpc::ClientContext& context)
        : backend_(backend), context_(context) {
      std::lock_guard lock(backend_.mutex_);
      if (backend_.cancelled_) {
        context_.TryCancel();  // the call then ends as soon as it starts
      }
      backend_.pending_.insert(&context_);
    }
    ~PendingCall() {
      std::lock_guard lock(backend_.mutex_);
      backend_.pending_.erase(&context_);
    }
    PendingCall(const PendingCall&) = delete;
    PendingCall& operator=(const PendingCall&) = delete;

   private:
    FirestoreBackend& backend_;
    grpc::ClientContext& context_;
  };

  void prepare(grpc::ClientContext& context, const std::string& requestParams) const {
    // Without wait-for-ready (the default) an unreachable server fails the call at once with
    // UNAVAILABLE instead of holding it until the server comes up.
    context.set_wait_for_ready(false);
    // A server that takes the connection and never answers must not hold the call for ever.
    context.set_deadline(std::chrono::system_clock::now() + callDeadline_);
    context.AddMetadata("google-cloud-resource-prefix", names_.database);
    context.AddMetadata("x-goog-request-params", requestParams);
    if (emulator_) {
      context.AddMetadata("authorization", "Bearer owner");
    }
  }

  std::unique_ptr<v1::Firestore::Stub> stub_;
  firestore::DatabaseNames names_;
  bool emulator_;
  std::chrono::milliseconds callDeadline_;
  std::mutex mutex_;
  bool cancelled_ = false;
  std::set<grpc::ClientContext*> pending_;
};

}  // namespace

std::unique_ptr<DocumentBackend> makeFirestoreBackend(const AppOptions& options,
                                                      std::chrono::milliseconds callDeadline) {
  if (options.projectId.empty()) {
    throw CloudError("invalid-argument", "INVALID_ARGUMENT: no cloud project is configured");
  }
  // The id goes into every request's headers: nothing unchecked may reach them.
  if (std::optional<std::string> problem = projectIdProblem(options.projectId)) {
    throw CloudError("invalid-argument",
                     "INVALID_ARGUMENT: the project id of the cloud app " + *problem);
  }
  const std::string emulator = emulatorHost();
  return std::make_unique<FirestoreBackend>(makeChannel(emulator), options.projectId,
                                            !emulator.empty(), callDeadline);
}

}  // namespace morv::cloud
