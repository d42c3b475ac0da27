// Which document backend serves an app.
#pragma once

#include "app_options.h"
#include "document_backend.h"

#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace morv::cloud {

// The embedded local store's file in this machine's application-data folder:
// MORV_CLOUD_LOCAL_STORE_FILE in QStandardPaths::AppDataLocation.
QString localStorePath();

// The embedded local store in `localStorePath` when `options` names no project (an empty
// projectId: nothing is configured on this machine), else Cloud Firestore for that project, each
// of its calls bounded by `callDeadline`. Throws CloudError("unimplemented") for a project when
// the host was built without the Firestore backend, and CloudError("unavailable") when the local
// store's library can't be loaded. Making a backend may take a while: it loads its library on
// first use, and Firestore's reads the system's certificates; its first call connects.
std::unique_ptr<DocumentBackend> makeBackend(
    const AppOptions& options, const std::string& localStorePath,
    std::chrono::milliseconds callDeadline = kDefaultCallDeadline);

// Tests only: makeBackend() calls `maker` instead from now on, or works as above again when it is
// empty. Thread-safe.
using BackendMaker = std::function<std::unique_ptr<DocumentBackend>(const AppOptions& options)>;
void setBackendMakerForTesting(BackendMaker maker);

// The deadline that the database plug-in gives the backends it makes from now on: the default,
// kDefaultCallDeadline, unless set otherwise (tests set a short one). Thread-safe.
std::chrono::milliseconds callDeadline();
void setCallDeadline(std::chrono::milliseconds deadline);

}  // namespace morv::cloud
