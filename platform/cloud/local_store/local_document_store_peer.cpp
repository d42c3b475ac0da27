// A second process on a local document store's file, for the test that two processes share it.
//
//   morv_local_store_peer <file> add <collection> <field> <text>    prints the new document's id
//   morv_local_store_peer <file> query <collection> <field> <text>  prints the ids found
// Exits 1 with the error on stderr when the store fails, 2 on wrong arguments.

#include "local_document_store.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: %s <file> add|query <collection> <field> <text>\n", argv[0]);
    return 2;
  }
  const std::string operation = argv[2];
  try {
    morv::cloud::LocalDocumentStore store(argv[1]);
    if (operation == "add") {
      const morv::cloud::Document added = store.add(argv[3], {{argv[4], std::string(argv[5])}});
      std::printf("%s\n", added.id.c_str());
      return 0;
    }
    if (operation == "query") {
      for (const auto& found : store.queryEqual(argv[3], argv[4], std::string(argv[5]), 100)) {
        std::printf("%s\n", found.id.c_str());
      }
      return 0;
    }
  } catch (const morv::cloud::CloudError& error) {
    std::fprintf(stderr, "%s: %s\n", error.code().c_str(), error.what());
    return 1;
  }
  std::fprintf(stderr, "unknown operation %s\n", operation.c_str());
  return 2;
}
