#include "utils/secure_random.h"

#include <sys/random.h>

#include <cerrno>
#include <stdexcept>
#include <system_error>

namespace morv {

SecureRandom& SecureRandom::instance() {
  static SecureRandom random;
  return random;
}

uint32_t SecureRandom::nextInt(uint32_t bound) {
  if (bound == 0 || bound > 256) {
    throw std::invalid_argument("SecureRandom::nextInt takes a bound from 1 to 256");
  }
  // Bytes at or above the largest multiple of the bound are drawn again, so no value is favoured.
  const uint32_t limit = 256 - (256 % bound);
  for (;;) {
    unsigned char byte = 0;
    const ssize_t got = getrandom(&byte, 1, 0);
    if (got < 0) {
      if (errno == EINTR) {
        continue;
      }
      throw std::system_error(errno, std::generic_category(), "secure random source");
    }
    if (got == 1 && byte < limit) {
      return byte % bound;
    }
  }
}

}  // namespace morv
