#include "protocol.h"

#include "document_backend.h"

#include <string>
#include <utility>

namespace morv::cloud::protocol {
namespace {

// The seven options with their names, in their order.
constexpr std::pair<const char*, std::string AppOptions::*> kMembers[] = {
    {"apiKey", &AppOptions::apiKey},
    {"appId", &AppOptions::appId},
    {"messagingSenderId", &AppOptions::messagingSenderId},
    {"projectId", &AppOptions::projectId},
    {"authDomain", &AppOptions::authDomain},
    {"storageBucket", &AppOptions::storageBucket},
    {"measurementId", &AppOptions::measurementId},
};

}  // namespace

Json encodeOptions(const AppOptions& options) {
  Json json = Json::object();
  for (const auto& [name, member] : kMembers) {
    json[name] = options.*member;
  }
  return json;
}

AppOptions decodeOptions(const Json& json) {
  if (!json.is_object()) {
    throw CloudError("invalid-argument", "app options must be an object");
  }
  AppOptions options;
  for (const auto& [name, member] : kMembers) {
    if (auto found = json.find(name); found != json.end()) {
      if (!found->is_string()) {
        throw CloudError("invalid-argument",
                         std::string("the app option ") + name + " must be a text");
      }
      options.*member = found->get<std::string>();
    }
  }
  return options;
}

std::string textMember(const Json& args, const char* name) {
  if (!args.is_object()) {
    throw CloudError("invalid-argument", "the arguments of a call must be an object");
  }
  auto found = args.find(name);
  if (found == args.end() || !found->is_string()) {
    throw CloudError("invalid-argument",
                     std::string("the argument \"") + name + "\" must be a text");
  }
  return found->get<std::string>();
}

}  // namespace morv::cloud::protocol
