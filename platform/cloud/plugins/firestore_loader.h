// Cloud Firestore for the database plug-in, from the backend's own library, loaded on first use.
#pragma once

#include "app_options.h"
#include "document_backend.h"

#include <chrono>
#include <memory>

namespace morv::cloud {

// The Firestore backend for `options` (a project must be named), its calls bounded by
// `callDeadline`. Throws CloudError: with the backend's own code, or "unimplemented" when its
// library can't be loaded.
std::unique_ptr<DocumentBackend> loadFirestoreBackend(const AppOptions& options,
                                                      std::chrono::milliseconds callDeadline);

}  // namespace morv::cloud
