#include "app_options.h"

namespace morv::cloud {

std::optional<std::string> projectIdProblem(std::string_view projectId) {
  constexpr size_t kShortest = 6;
  constexpr size_t kLongest = 30;
  if (projectId.size() < kShortest || projectId.size() > kLongest) {
    return "must be 6 to 30 characters long, not " + std::to_string(projectId.size());
  }
  for (const char c : projectId) {
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-')) {
      return std::string("may hold only lower-case letters a-z, digits and hyphens");
    }
  }
  if (projectId.front() < 'a' || projectId.front() > 'z') {
    return std::string("must start with a lower-case letter");
  }
  if (projectId.back() == '-') {
    return std::string("must not end with a hyphen");
  }
  return std::nullopt;
}

}  // namespace morv::cloud
