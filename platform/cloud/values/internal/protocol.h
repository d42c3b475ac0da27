// What the application's cloud client and the host's cloud plug-ins say to each other.
//
// Core channel "morv/cloud_core":
//   "listApps"       args null                      -> [{"name", "options"}, ...]
//   "initializeApp"  args {"name", "options"}       -> {"name", "options"}
// Database channel "morv/cloud_firestore":
//   "add"    args {"app", "collection", "fields"}                     -> {"id", "path"}
//   "query"  args {"app", "collection", "field", "value", "limit"?}   -> {"documents": [document]}
// Fields, values and documents travel in the typed form of value_codec.h; options as an object
// of the seven texts. Errors are error replies whose code is the CloudError's.
#pragma once

#include "app_options.h"
#include "value_codec.h"

namespace morv::cloud::protocol {

inline constexpr const char* kCoreChannel = "morv/cloud_core";
inline constexpr const char* kListApps = "listApps";
inline constexpr const char* kInitializeApp = "initializeApp";

inline constexpr const char* kFirestoreChannel = "morv/cloud_firestore";
inline constexpr const char* kAdd = "add";
inline constexpr const char* kQuery = "query";

Json encodeOptions(const AppOptions& options);
// Missing members are empty. Throws CloudError("invalid-argument") when `json` is not an object
// or a member is not a text.
AppOptions decodeOptions(const Json& json);

// The text member `name` of the object `args`; throws CloudError("invalid-argument").
std::string textMember(const Json& args, const char* name);

}  // namespace morv::cloud::protocol
