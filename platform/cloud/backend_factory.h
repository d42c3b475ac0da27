// Which document backend serves an app.
#pragma once

#include "app_options.h"
#include "document_backend.h"

#include <memory>
#include <string>

namespace morv::cloud {

// The embedded local store in `localStorePath` when `options` names no project (an empty
// projectId: nothing is configured on this machine), else Cloud Firestore for that project.
// Throws CloudError("unimplemented") for a project when the host was built without the Firestore
// backend. Making a backend does no I/O; its first call connects.
std::unique_ptr<DocumentBackend> makeBackend(const AppOptions& options,
                                             const std::string& localStorePath);

}  // namespace morv::cloud
