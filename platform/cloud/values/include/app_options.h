// The seven connection options of a cloud app. They are deployment settings: the application reads
// them from its settings file, never from code.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace morv::cloud {

struct AppOptions {
  std::string apiKey;
  std::string appId;
  std::string messagingSenderId;
  std::string projectId;
  std::string authDomain;
  std::string storageBucket;
  std::string measurementId;
  friend bool operator==(const AppOptions&, const AppOptions&) = default;
};

// Why `projectId` can't be the id of a Cloud Firestore project, or nothing when it can be. Google's
// rule: 6 to 30 characters, lower-case ASCII letters, digits and hyphens, starting with a letter
// and not ending with a hyphen. The id goes into request headers and resource names, where
// anything else is refused by the service or, for control characters, aborts the RPC library.
std::optional<std::string> projectIdProblem(std::string_view projectId);

// The name under which the default app is kept.
inline constexpr const char* kDefaultAppName = "[DEFAULT]";

}  // namespace morv::cloud
