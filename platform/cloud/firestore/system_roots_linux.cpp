#include "system_roots.h"

#include <fstream>
#include <sstream>

namespace morv::cloud {

std::string systemRootCertificates() {
  std::ifstream file("/etc/ssl/certs/ca-certificates.crt", std::ios::binary);
  std::ostringstream pem;
  pem << file.rdbuf();
  return pem.str();
}

}  // namespace morv::cloud
