#include "lazy_library.h"

#include "test_support.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <system_error>

namespace {

using morv::engine::LazyLibrary;
using morv::engine::LazyLibraryError;
using morv::testing::Narrow;
using morv::testing::ProgramFolder;
using morv::testing::ScopedVariable;

using MarkFunction = const char* (*)();

// The working folder and the front of the PATH are the decoys' folder, whose libraries have the
// names of ours and must never be taken.
class LazyLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wchar_t previous[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, previous);
    previousFolder_ = previous;
    ASSERT_TRUE(SetCurrentDirectoryW(decoys().c_str()));
  }
  void TearDown() override { SetCurrentDirectoryW(previousFolder_.c_str()); }

  static std::wstring decoys() { return ProgramFolder() + L"decoy\\"; }

  static std::wstring searchPath() {
    wchar_t path[32768];
    const DWORD length = GetEnvironmentVariableW(L"PATH", path, 32768);
    return decoys() + L";" + std::wstring(path, length);
  }

  ScopedVariable path_{L"PATH", searchPath()};
  std::wstring previousFolder_;
};

TEST_F(LazyLibraryTest, LoadsOnFirstResolveFromTheProgramsFolder) {
  LazyLibrary library("morv_lazy_target.dll");
  EXPECT_FALSE(library.isLoaded());
  auto mark = reinterpret_cast<MarkFunction>(library.resolve("MorvLazyTargetMark"));
  EXPECT_TRUE(library.isLoaded());
  ASSERT_NE(mark, nullptr);
  EXPECT_STREQ(mark(), "program");
}

// As the application module in data\ takes the bar chart's library from data\.
TEST_F(LazyLibraryTest, ALibraryLoadsFromTheFolderOfTheLibraryThatAsksForIt) {
  const std::wstring user = ProgramFolder() + L"lazy\\morv_lazy_user.dll";
  HMODULE module = LoadLibraryExW(user.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  ASSERT_NE(module, nullptr) << Narrow(user);
  auto targetMark = reinterpret_cast<MarkFunction>(
      reinterpret_cast<void*>(GetProcAddress(module, "MorvLazyUserTargetMark")));
  ASSERT_NE(targetMark, nullptr);
  EXPECT_STREQ(targetMark(), "module");
}

TEST_F(LazyLibraryTest, AFileOfItsNameElsewhereIsNeverTakenEvenWhenLoaded) {
  ASSERT_NE(LoadLibraryW((decoys() + L"morv_lazy_stray.dll").c_str()), nullptr);
  LazyLibrary library("morv_lazy_stray.dll");
  try {
    library.resolve("MorvLazyTargetMark");
    ADD_FAILURE() << "took a library from outside the program's folder";
  } catch (const LazyLibraryError& error) {
    EXPECT_EQ(std::string(error.what()), "morv_lazy_stray.dll can't be loaded from " +
                                             Narrow(ProgramFolder()) + ": " +
                                             std::system_category().message(ERROR_MOD_NOT_FOUND));
  }
  EXPECT_FALSE(library.isLoaded());
}

}  // namespace
