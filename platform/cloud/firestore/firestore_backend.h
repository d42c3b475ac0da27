// Cloud Firestore over gRPC (google.firestore.v1), as a document backend of the host's plug-in.
#pragma once

#include "../app_options.h"
#include "../document_backend.h"

#include <memory>

namespace morv::cloud {

// Connects to the project of `options` (its projectId must not be empty): with TLS to
// firestore.googleapis.com:443, or in plaintext to FIRESTORE_EMULATOR_HOST (host:port) when that
// environment variable is set. Connecting is lazy: an unreachable server fails the first call.
std::unique_ptr<DocumentBackend> makeFirestoreBackend(const AppOptions& options);

}  // namespace morv::cloud
