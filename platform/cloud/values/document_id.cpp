#include "document_backend.h"

#include "secure_random_source.h"

#include <array>
#include <system_error>

namespace morv::cloud {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr size_t kAlphabetSize = sizeof(kAlphabet) - 1;
constexpr size_t kIdLength = 20;

static_assert(kAlphabetSize == 62);

}  // namespace

std::string generateDocumentId() {
  std::array<uint8_t, kIdLength> indices{};
  try {
    drawSecureUniform(kAlphabetSize, indices);
  } catch (const std::system_error& error) {
    throw CloudError("internal", error.what());
  }
  std::string id;
  id.reserve(kIdLength);
  for (uint8_t index : indices) {
    id.push_back(kAlphabet[index]);
  }
  return id;
}

}  // namespace morv::cloud
