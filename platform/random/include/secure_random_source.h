// The process's one cryptographically secure random source: getrandom(2) on Linux, BCryptGenRandom
// on Windows. Store codes and document ids are drawn from it.
//
// Any thread may call these at any time; nothing is kept between calls.
#pragma once

#include <cstdint>
#include <span>

namespace morv {

// Fills `bytes` from the system's source. Throws std::system_error when the system gives none.
void fillSecureRandom(std::span<unsigned char> bytes);

// Fills `values` with whole numbers, each drawn uniformly from 0 to bound - 1; no value is
// favoured. Throws std::invalid_argument unless bound is 1 to 256, std::system_error as
// fillSecureRandom.
void drawSecureUniform(uint32_t bound, std::span<uint8_t> values);

}  // namespace morv
