#include "secure_random_source.h"

#include <sys/random.h>

#include <cerrno>
#include <system_error>

namespace morv {

void fillSecureRandom(std::span<unsigned char> bytes) {
  size_t filled = 0;
  while (filled < bytes.size()) {
    const ssize_t got = getrandom(bytes.data() + filled, bytes.size() - filled, 0);
    if (got < 0) {
      if (errno == EINTR) {
        continue;
      }
      throw std::system_error(errno, std::generic_category(), "the secure random source failed");
    }
    filled += static_cast<size_t>(got);
  }
}

}  // namespace morv
