#include "cloud_core_plugin.h"

#include "channels.h"
#include "cloud_plugins.h"
#include "cloud_plugins_testing.h"
#include "document_backend.h"
#include "internal/call_answer.h"
#include "internal/protocol.h"
#include "plugin_reply.h"
#include "threads/ui_thread.h"

#include <map>
#include <mutex>

namespace morv::cloud {
namespace {

struct Apps {
  std::mutex mutex;
  std::map<std::string, AppOptions> byName;
};

Apps& apps() {
  static Apps instance;
  return instance;
}

Json describe(const std::string& name, const AppOptions& options) {
  Json app = Json::object();
  app["name"] = name;
  app["options"] = protocol::encodeOptions(options);
  return app;
}

Json answer(const std::string& method, const Json& args) {
  if (method == protocol::kListApps) {
    Json list = Json::array();
    for (const auto& [name, options] : CloudAppRegistry::all()) {
      list.push_back(describe(name, options));
    }
    return list;
  }
  if (method == protocol::kInitializeApp) {
    const std::string name = protocol::textMember(args, "name");
    if (name.empty()) {
      throw CloudError("invalid-argument", "an app needs a name");
    }
    const Json options = args.contains("options") ? args["options"] : Json();
    return describe(name, CloudAppRegistry::create(name, protocol::decodeOptions(options)));
  }
  throw CloudError("unimplemented", "the cloud core has no method \"" + method + "\"");
}

// A C call-back of the engine: nothing is thrown back into it. A reply that can't be made (memory
// ran out) is answered "cancelled" as it goes.
void onMessage(MorvMessengerRef messenger, const char*, const uint8_t* message, size_t size,
               MorvResponseHandle* response, void*) {
  MORV_DCHECK_ON_UI_THREAD();
  plugin::PluginReply reply(messenger, response);
  try {
    reply.send(internal::answerCall(message, size, &answer));
  } catch (...) {
  }
}

}  // namespace

std::optional<AppOptions> CloudAppRegistry::find(const std::string& name) {
  std::lock_guard lock(apps().mutex);
  auto found = apps().byName.find(name);
  if (found == apps().byName.end()) {
    return std::nullopt;
  }
  return found->second;
}

std::vector<std::pair<std::string, AppOptions>> CloudAppRegistry::all() {
  std::lock_guard lock(apps().mutex);
  return {apps().byName.begin(), apps().byName.end()};
}

AppOptions CloudAppRegistry::create(const std::string& name, const AppOptions& options) {
  std::lock_guard lock(apps().mutex);
  auto [found, created] = apps().byName.try_emplace(name, options);
  if (!created && !(found->second == options)) {
    throw CloudError("duplicate-app",
                     "A cloud app named \"" + name + "\" already exists with different options");
  }
  return found->second;
}

void CloudAppRegistry::clearForTesting() {
  std::lock_guard lock(apps().mutex);
  apps().byName.clear();
}

}  // namespace morv::cloud

// Can't throw: the engine's C interface doesn't.
extern "C" void MorvCloudCorePluginRegisterWithRegistrar(MorvRegistrarRef registrar) {
  MORV_DCHECK_ON_UI_THREAD();
  MorvMessengerSetMessageHandler(MorvRegistrarGetMessenger(registrar),
                                 morv::cloud::protocol::kCoreChannel, &morv::cloud::onMessage,
                                 nullptr);
}

extern "C" void MorvCloudCorePluginClearAppsForTesting(void) {
  morv::cloud::CloudAppRegistry::clearForTesting();
}
