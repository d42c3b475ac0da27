// The seven connection options of a cloud app. They are deployment settings: the application reads
// them from its settings file, never from code.
#pragma once

#include <string>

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

// The name under which the default app is kept.
inline constexpr const char* kDefaultAppName = "[DEFAULT]";

}  // namespace morv::cloud
