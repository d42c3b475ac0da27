/*
 * Checks that the linked plug-in table holds the database, core and printing entries in that
 * order. It also runs RegisterPlugins on a real Engine with entries that only record their calls,
 * and compares each recorded registrar with the one the engine gives for that entry's name.
 */
#include "plugin_registrant.h"

#include "cloud_plugins.h"
#include "printing_plugin.h"
#include "engine.h"

#include <gtest/gtest.h>

#include <QDir>

#include <string>
#include <vector>

namespace {

using morv::host::NativePlugin;

// A function-local static, shared by every test in this file and cleared at the start of the test
// that uses it.
std::vector<std::pair<std::string, MorvRegistrarRef>>& calls() {
  static std::vector<std::pair<std::string, MorvRegistrarRef>> seen;
  return seen;
}

// Each N instantiates a separate function with its own address, so an entry's function pointer
// alone tells which entry ran, as "plugin1", "plugin2" or "plugin3".
template <int N>
void record(MorvRegistrarRef registrar) {
  calls().emplace_back("plugin" + std::to_string(N), registrar);
}

TEST(PluginRegistrant, LinkedPluginsRegisterDatabaseThenCoreThenPrinting) {
  auto plugins = morv::host::NativePlugins();
  ASSERT_EQ(plugins.size(), 3u);
  EXPECT_STREQ(plugins[0].registrarName, MORV_CLOUD_FIRESTORE_PLUGIN_NAME);
  EXPECT_EQ(plugins[0].registerWithRegistrar, &MorvCloudFirestorePluginRegisterWithRegistrar);
  EXPECT_STREQ(plugins[1].registrarName, MORV_CLOUD_CORE_PLUGIN_NAME);
  EXPECT_EQ(plugins[1].registerWithRegistrar, &MorvCloudCorePluginRegisterWithRegistrar);
  EXPECT_STREQ(plugins[2].registrarName, MORV_PRINTING_PLUGIN_NAME);
  EXPECT_EQ(plugins[2].registerWithRegistrar, &MorvPrintingPluginRegisterWithRegistrar);
}

TEST(PluginRegistrant, EachEntryRunsOnceInOrderWithTheRegistrarOfItsName) {
  calls().clear();
  // A real engine on the temporary folder, passed to RegisterPlugins through its C handle by
  // reinterpret_cast.
  morv::engine::Engine engine(QDir::tempPath(), {}, 10, 10);
  const NativePlugin plugins[] = {
      {"first", &record<1>}, {"second", &record<2>}, {"third", &record<3>}};
  morv::host::RegisterPlugins(reinterpret_cast<MorvEngineRef>(&engine), plugins);
  ASSERT_EQ(calls().size(), 3u);
  // Asking the engine again for a name must give the same registrar that was handed to the entry.
  EXPECT_EQ(calls()[0], std::make_pair(std::string("plugin1"),
                                       static_cast<MorvRegistrarRef>(engine.registrar("first"))));
  EXPECT_EQ(calls()[1], std::make_pair(std::string("plugin2"),
                                       static_cast<MorvRegistrarRef>(engine.registrar("second"))));
  EXPECT_EQ(calls()[2], std::make_pair(std::string("plugin3"),
                                       static_cast<MorvRegistrarRef>(engine.registrar("third"))));
}

}  // namespace
