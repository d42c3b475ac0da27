// The certificate authorities that the system trusts, for the backend's TLS to Cloud Firestore.
// gRPC by itself knows only a file of its own installation, which a Windows program doesn't have.
#pragma once

#include <string>

namespace morv::cloud {

// The system's trusted root certificates as PEM blocks, one after the other: on Linux Debian's
// bundle, on Windows the roots of the system's certificate store that may vouch for a server.
// Empty when the system gives none, and gRPC then takes its own. Never throws but for memory; any
// thread.
std::string systemRootCertificates();

}  // namespace morv::cloud
