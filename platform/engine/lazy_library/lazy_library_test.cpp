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

}  // namespace
