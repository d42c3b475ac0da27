// Cloud Firestore for the database plug-in, from the backend's own library, loaded on first use.
#pragma once

#include "app_options.h"
#include "document_backend.h"

#include <memory>

namespace morv::cloud {

// The Firestore backend for `options` (a project must be named). Throws CloudError: with the
// backend's own code, or "unimplemented" when its library can't be loaded.
std::unique_ptr<DocumentBackend> loadFirestoreBackend(const AppOptions& options);

}  // namespace morv::cloud
