#include "engine_app_binding.h"

#include "test_support.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace {

using morv::testing::Narrow;
using morv::testing::ProgramFolder;

TEST(AppModuleExports, TheTwoMarkedEntriesAreFoundByNameAndNothingElse) {
  const std::wstring path = ProgramFolder() + L"data\\app.dll";
  HMODULE module = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  ASSERT_NE(module, nullptr) << Narrow(path);
  auto bind = reinterpret_cast<MorvAppBindFunction>(
      reinterpret_cast<void*>(GetProcAddress(module, "MorvAppBind")));
  auto run = reinterpret_cast<MorvAppMainFunction>(
      reinterpret_cast<void*>(GetProcAddress(module, "MorvAppMain")));
  ASSERT_NE(bind, nullptr);
  ASSERT_NE(run, nullptr);
  // Without the mark every function of a DLL would be exported.
  EXPECT_EQ(GetProcAddress(module, "MorvTestAppModuleInternal"), nullptr);

  // Bound first, then run, as the engine does: the entry routine reaches the binding it was given.
  static std::string reported;
  int engine = 0;
  MorvAppBinding binding{};
  binding.struct_size = sizeof binding;
  binding.engine = &engine;
  binding.report_start_failure = [](void* from, const char* message) {
    reported = std::string(message) + (from != nullptr ? " (with its engine)" : "");
  };
  bind(&binding);
  run();
  EXPECT_EQ(reported, "the test module's entry routine ran (with its engine)");
  FreeLibrary(module);
}

}  // namespace
