// What system_roots_win.cpp takes from a certificate store, apart from the system's store so that
// a test can hand it a store of its own.
#pragma once

#include <windows.h>
// After windows.h, which it needs.
#include <wincrypt.h>

#include <string>

namespace morv::cloud::internal {

// The certificates of `store` that it lets vouch for a server, as PEM blocks one after the other.
std::string serverRootsOf(HCERTSTORE store);

}  // namespace morv::cloud::internal
