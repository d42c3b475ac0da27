#include "utils/secure_random.h"

#include "secure_random_source.h"

namespace morv {

SecureRandom& SecureRandom::instance() {
  static SecureRandom random;
  return random;
}

uint32_t SecureRandom::nextInt(uint32_t bound) {
  uint8_t value = 0;
  drawSecureUniform(bound, {&value, 1});
  return value;
}

}  // namespace morv
