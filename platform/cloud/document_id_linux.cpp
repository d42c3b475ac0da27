#include "document_backend.h"

#include <sys/random.h>

#include <array>
#include <cerrno>
#include <cstring>

namespace morv::cloud {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr size_t kAlphabetSize = sizeof(kAlphabet) - 1;
constexpr size_t kIdLength = 20;
// The largest multiple of 62 that a byte can hold: bytes from here on would favour the first
// letters, so they are drawn again.
constexpr unsigned kUnbiasedBound = 256 - 256 % kAlphabetSize;

static_assert(kAlphabetSize == 62);
static_assert(kUnbiasedBound == 248);

void fillRandom(unsigned char* buffer, size_t size) {
  size_t filled = 0;
  while (filled < size) {
    const ssize_t got = getrandom(buffer + filled, size - filled, 0);
    if (got < 0) {
      if (errno == EINTR) {
        continue;
      }
      throw CloudError("internal",
                       std::string("the secure random source failed: ") + std::strerror(errno));
    }
    filled += static_cast<size_t>(got);
  }
}

}  // namespace

std::string generateDocumentId() {
  std::string id;
  id.reserve(kIdLength);
  std::array<unsigned char, 32> bytes{};
  while (id.size() < kIdLength) {
    fillRandom(bytes.data(), bytes.size());
    for (unsigned char byte : bytes) {
      if (byte >= kUnbiasedBound) {
        continue;
      }
      id.push_back(kAlphabet[byte % kAlphabetSize]);
      if (id.size() == kIdLength) {
        break;
      }
    }
  }
  return id;
}

}  // namespace morv::cloud
