// The application's view of the process's secure random source.
#pragma once

#include <cstdint>

namespace morv {

class SecureRandom {
 public:
  // The one generator of the process, made at first use.
  static SecureRandom& instance();

  // A whole number drawn uniformly from 0 to bound - 1. Throws std::invalid_argument unless bound
  // is 1 to 256, std::system_error when the system's source fails.
  uint32_t nextInt(uint32_t bound);

 private:
  SecureRandom() = default;
};

}  // namespace morv
