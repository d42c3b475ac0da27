// Opening the Firestore backend's library: the platform's part of loadFirestoreBackend.
#pragma once

#include "firestore_module.h"

#include <string>

namespace morv::cloud::internal {

struct FirestoreModuleEntry {
  MorvCreateFirestoreBackendFunction create = nullptr;  // null when the library can't be used
  std::string failure;                                  // why, when it can't
};

// Loads the library from the program's own folder and finds its entry. The library stays loaded
// for the rest of the run. Never throws.
FirestoreModuleEntry openFirestoreModule();

}  // namespace morv::cloud::internal
