/*
 * Keeps a fixed table of the linked native plug-ins in registration order and exposes it as a
 * span. RegisterPlugins walks any such span, asks the engine for the registrar of each entry's
 * name and passes it to that entry's function; RegisterNativePlugins applies this to the fixed
 * table.
 */
#include "plugin_registrant.h"

#include "cloud_plugins.h"
#include "printing_plugin.h"

#include <string>

namespace morv::host {

namespace {

constexpr NativePlugin kPlugins[] = {
    {MORV_CLOUD_FIRESTORE_PLUGIN_NAME, &MorvCloudFirestorePluginRegisterWithRegistrar},
    {MORV_CLOUD_CORE_PLUGIN_NAME, &MorvCloudCorePluginRegisterWithRegistrar},
    {MORV_PRINTING_PLUGIN_NAME, &MorvPrintingPluginRegisterWithRegistrar},
};

}  // namespace

std::span<const NativePlugin> NativePlugins() {
  return kPlugins;
}

void RegisterPlugins(MorvEngineRef engine, std::span<const NativePlugin> plugins) {
  for (const NativePlugin& plugin : plugins) {
    // The registrar name goes to the engine as the c_str() of this copy.
    const std::string name = plugin.registrarName;
    plugin.registerWithRegistrar(MorvEngineGetRegistrarForPlugin(engine, name.c_str()));
  }
}

void RegisterNativePlugins(MorvEngineRef engine) {
  RegisterPlugins(engine, NativePlugins());
}

}  // namespace morv::host
