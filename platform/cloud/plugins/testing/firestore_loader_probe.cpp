// Loads the Firestore backend as the host's database plug-in does and prints the outcome, for
// firestore_loader_win_test.cpp (the library is opened once per process, so each case is a run).
//
//   morv_firestore_loader_probe <project id> [<library to load first>]

#include "firestore_loader.h"

#include <windows.h>

#include <cstdio>
#include <string>

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: morv_firestore_loader_probe <project id> [<library>]\n");
    return 64;
  }
  if (argc > 2 && LoadLibraryW(argv[2]) == nullptr) {
    std::printf("can't load %ls first\n", argv[2]);
    return 3;
  }
  const std::wstring project = argv[1];
  morv::cloud::AppOptions options;
  options.projectId = std::string(project.begin(), project.end());
  try {
    auto backend = morv::cloud::loadFirestoreBackend(options, morv::cloud::kDefaultCallDeadline);
    std::printf("added %s\n", backend->add("stores", {}).path.c_str());
    return 0;
  } catch (const morv::cloud::CloudError& error) {
    std::printf("error %s: %s\n", error.code().c_str(), error.what());
    return 2;
  }
}
