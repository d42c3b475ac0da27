#include "lazy_library.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using morv::engine::LazyLibrary;
using morv::engine::LazyLibraryError;

TEST(LazyLibrary, LoadsOnFirstResolveAndFindsTheEntry) {
  LazyLibrary library("libm.so.6");
  EXPECT_FALSE(library.isLoaded());
  auto cosine = reinterpret_cast<double (*)(double)>(library.resolve("cos"));
  EXPECT_TRUE(library.isLoaded());
  ASSERT_NE(cosine, nullptr);
  EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);
}

TEST(LazyLibrary, AMissingFileOrEntryThrowsWithTheNameAndStaysUnloaded) {
  struct Case {
    const char* file;
    const char* entry;
    const char* named;  // what the message must name
    bool loaded;        // afterwards
  } cases[] = {
      {"libmorv-no-such-library.so", "anything", "libmorv-no-such-library.so", false},
      {"libm.so.6", "morv_no_such_entry", "morv_no_such_entry", true},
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
