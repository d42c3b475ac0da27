// What LazyLibrary says when a library or an entry is missing, on both systems: built into the
// Linux tests and into the Windows ones under Wine.

#include "lazy_library.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using morv::engine::LazyLibrary;
using morv::engine::LazyLibraryError;

// A library that is there, and the name of one that isn't.
#if defined(_WIN32)
constexpr const char* kPresent = "morv_lazy_target.dll";  // beside the test program
constexpr const char* kMissing = "morv-no-such-library.dll";
#else
constexpr const char* kPresent = "libm.so.6";
constexpr const char* kMissing = "libmorv-no-such-library.so";
#endif

TEST(LazyLibraryErrors, AMissingFileOrEntryThrowsWithTheNameAndIsTriedAgain) {
  struct Case {
    const char* file;
    const char* entry;
    const char* named;  // what the message must name
    bool loaded;        // afterwards
  } cases[] = {
      {kMissing, "anything", kMissing, false},
      {kPresent, "morv_no_such_entry", "morv_no_such_entry", true},
  };
  for (const Case& c : cases) {
    LazyLibrary library(c.file);
    for (int attempt = 0; attempt < 2; ++attempt) {
      try {
        library.resolve(c.entry);
        ADD_FAILURE() << c.file << " " << c.entry << ": no error";
      } catch (const LazyLibraryError& error) {
        EXPECT_NE(std::string(error.what()).find(c.named), std::string::npos) << error.what();
      }
    }
    EXPECT_EQ(library.isLoaded(), c.loaded) << c.file;
  }
}

}  // namespace
