#include "bar_chart_module.h"
#include "lazy_library.h"
#include "local_store_module.h"
#include "print_preview_module.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using morv::engine::LazyLibrary;
using morv::engine::LazyLibraryError;

struct LoadedModule {
  const char* file;   // as the loader names it
  const char* built;  // the file that the Windows build makes of the library's target
  std::vector<const char*> entries;
};

// Each library is found under the name its loader gives, and by name only its marked entries.
TEST(ModuleEntries, TheLoadersFileNamesAndTheMarkedEntriesAreFoundAndNothingElse) {
  const LoadedModule modules[] = {
      {MORV_BAR_CHART_MODULE_FILE, "morvbarchart.dll", {MORV_BAR_CHART_MODULE_ENTRY}},
      {MORV_PRINT_PREVIEW_MODULE_FILE,
       "morvprintpreview.dll",
       {MORV_PRINT_PREVIEW_HANDLE_MESSAGE, MORV_PRINT_PREVIEW_ENGINE_DESTROYED}},
      {MORV_LOCAL_STORE_MODULE_FILE, "morvlocalstore.dll", {MORV_LOCAL_STORE_MODULE_ENTRY}},
  };
  for (const LoadedModule& module : modules) {
    EXPECT_STREQ(module.file, module.built);
    LazyLibrary library(module.file);
    for (const char* entry : module.entries) {
      EXPECT_NO_THROW(EXPECT_NE(library.resolve(entry), nullptr)) << module.file << " " << entry;
    }
    // Without the marks every function of a DLL would be exported.
    try {
      library.resolve("MorvTestLoadedModuleInternal");
      ADD_FAILURE() << module.file << " exports what is not marked";
    } catch (const LazyLibraryError& error) {
      EXPECT_EQ(std::string(error.what()),
                std::string(module.file) + " has no entry MorvTestLoadedModuleInternal");
    }
  }
}

TEST(ModuleEntries, TheBarChartEntryIsTheStandInsOwn) {
  LazyLibrary library(MORV_BAR_CHART_MODULE_FILE);
  auto create = reinterpret_cast<morv::barchart::CreateBarChartFunction>(
      library.resolve(MORV_BAR_CHART_MODULE_ENTRY));
  std::string error;
  // The stand-in never reads the description of the chart.
  const int nothing = 0;
  EXPECT_EQ(create(*reinterpret_cast<const morv::barchart::BarChartSpec*>(&nothing), error),
            nullptr);
  EXPECT_EQ(error, "the test chart library");
}

}  // namespace
