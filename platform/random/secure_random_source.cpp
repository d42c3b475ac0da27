#include "secure_random_source.h"

#include <array>
#include <stdexcept>

namespace morv {

void drawSecureUniform(uint32_t bound, std::span<uint8_t> values) {
  if (bound == 0 || bound > 256) {
    throw std::invalid_argument("a secure random draw takes a bound from 1 to 256");
  }
  // Bytes at or above the largest multiple of the bound are drawn again: taken modulo the bound
  // they would favour the smallest values.
  const uint32_t limit = 256 - 256 % bound;
  std::array<unsigned char, 64> bytes{};
  size_t filled = 0;
  while (filled < values.size()) {
    fillSecureRandom(bytes);
    for (unsigned char byte : bytes) {
      if (byte >= limit) {
        continue;
      }
      values[filled++] = static_cast<uint8_t>(byte % bound);
      if (filled == values.size()) {
        break;
      }
    }
  }
}

}  // namespace morv
