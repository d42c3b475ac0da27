// Cloud Firestore over gRPC (google.firestore.v1), as a document backend of the host's plug-in.
#pragma once

#include "app_options.h"
#include "document_backend.h"

#include <memory>

namespace morv::cloud {

// Connects to the project of `options` (its projectId must be an id that a project can have):
// with TLS to firestore.googleapis.com:443, or in plaintext to FIRESTORE_EMULATOR_HOST
// (host:port) when that environment variable is set. Connecting is lazy: an unreachable server
// fails the first call. Every call that has not ended `callDeadline` after it started fails with
// "deadline-exceeded", also one whose server never answers.
std::unique_ptr<DocumentBackend> makeFirestoreBackend(
    const AppOptions& options, std::chrono::milliseconds callDeadline = kDefaultCallDeadline);

}  // namespace morv::cloud
