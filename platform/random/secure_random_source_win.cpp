#include "secure_random_source.h"

#include <windows.h>

#include <bcrypt.h>

#include <algorithm>
#include <cstdio>
#include <system_error>

namespace morv {

void fillSecureRandom(std::span<unsigned char> bytes) {
  size_t filled = 0;
  while (filled < bytes.size()) {
    // One call takes at most a ULONG's worth.
    const ULONG chunk = static_cast<ULONG>(std::min<size_t>(bytes.size() - filled, 1u << 30));
    const NTSTATUS status =
        BCryptGenRandom(nullptr, bytes.data() + filled, chunk, BCRYPT_USE_SYSTEM_PREFERRED_RNG);
    if (!BCRYPT_SUCCESS(status)) {
      char text[64];
      std::snprintf(text, sizeof text, "the secure random source failed (status 0x%08lX)",
                    static_cast<unsigned long>(status));
      throw std::system_error(std::make_error_code(std::errc::io_error), text);
    }
    filled += chunk;
  }
}

}  // namespace morv
