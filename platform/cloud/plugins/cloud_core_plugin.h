// The host's cloud core plug-in: the apps of the process (name and options), which it creates
// and lists for the application on the channel "morv/cloud_core", and which the database
// plug-in consults for the options of the app a call names.
//
// The apps live for the whole process, across engines, as a native SDK keeps them. Thread-safe.
#pragma once

#include "app_options.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace morv::cloud {

class CloudAppRegistry {
 public:
  // The options of app `name`, or nothing when no such app exists.
  static std::optional<AppOptions> find(const std::string& name);

  // Every app, in the order of their names.
  static std::vector<std::pair<std::string, AppOptions>> all();

  // Creates app `name` with `options` and returns them. An app of that name that already holds
  // equal options is kept as it is; one that holds other options throws
  // CloudError("duplicate-app").
  static AppOptions create(const std::string& name, const AppOptions& options);

  // Forgets every app, as if the process started again.
  static void clearForTesting();
};

}  // namespace morv::cloud
