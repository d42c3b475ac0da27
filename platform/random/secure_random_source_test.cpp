#include "secure_random_source.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <set>
#include <stdexcept>
#include <vector>

namespace {

using morv::drawSecureUniform;
using morv::fillSecureRandom;

TEST(SecureRandom, FillsEveryByteAndNeverRepeatsABuffer) {
  std::set<std::vector<unsigned char>> buffers;
  std::array<int, 256> seen{};
  for (int i = 0; i < 512; ++i) {
    std::vector<unsigned char> bytes(128);
    fillSecureRandom(bytes);
    for (unsigned char byte : bytes) {
      ++seen[byte];
    }
    EXPECT_TRUE(buffers.insert(bytes).second) << "buffer " << i << " came twice";
  }
  // 65,536 bytes: each value is expected 256 times; a source that left bytes untouched or took
  // them from a narrow range would leave values out.
  for (int value = 0; value < 256; ++value) {
    EXPECT_GT(seen[value], 150) << "byte value " << value;
  }
}

TEST(SecureRandom, TakesLargeAndEmptyBuffers) {
  std::vector<unsigned char> large(1 << 20, 0);
  fillSecureRandom(large);
  size_t zeros = 0;
  for (unsigned char byte : large) {
    zeros += byte == 0 ? 1 : 0;
  }
  // About 4,096 zero bytes are expected; a buffer filled only in part keeps far more.
  EXPECT_LT(zeros, 5000u);
  EXPECT_NO_THROW(fillSecureRandom({}));
}

// 400,000 draws per bound: a draw that took every byte modulo the bound would favour the values
// below 256 % bound by about a fifth (bound 62: 0 to 7; bound 100: 0 to 55). The bounds lie about
// 5 standard deviations out.
TEST(SecureRandom, UniformDrawsFavourNoValue) {
  for (uint32_t bound : {62u, 100u, 32u}) {
    std::vector<uint8_t> values(400000);
    drawSecureUniform(bound, values);
    std::vector<int> counts(bound);
    for (uint8_t value : values) {
      ASSERT_LT(value, bound);
      ++counts[value];
    }
    const double expected = 400000.0 / bound;
    for (uint32_t value = 0; value < bound; ++value) {
      EXPECT_NEAR(counts[value], expected, 5 * std::sqrt(expected))
          << "bound " << bound << ", value " << value;
    }
  }
}

TEST(SecureRandom, BoundsOutsideOneTo256AreRefused) {
  std::array<uint8_t, 8> values{};
  EXPECT_THROW(drawSecureUniform(0, values), std::invalid_argument);
  EXPECT_THROW(drawSecureUniform(257, values), std::invalid_argument);
  drawSecureUniform(1, values);
  EXPECT_EQ(values, (std::array<uint8_t, 8>{}));
  std::vector<uint8_t> full(4096);
  drawSecureUniform(256, full);
  EXPECT_EQ(std::set<uint8_t>(full.begin(), full.end()).size(), 256u);
}

}  // namespace
