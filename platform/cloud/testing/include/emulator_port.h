// Tests: the loopback port of the emulator that the ctest fixture started, read from the file it
// wrote (MORV_FIRESTORE_EMULATOR_PORT_FILE); 0 when the fixture did not run.
#pragma once

#include <fstream>

namespace morv::cloud::testing {

inline int emulatorPort() {
  std::ifstream file(MORV_FIRESTORE_EMULATOR_PORT_FILE);
  int port = 0;
  file >> port;
  return port;
}

}  // namespace morv::cloud::testing
