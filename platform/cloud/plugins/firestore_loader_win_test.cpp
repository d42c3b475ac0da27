#include "test_support.h"

#include "firestore_module.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace {

using morv::testing::CopyFromTests;
using morv::testing::Narrow;
using morv::testing::ProgramFolder;
using morv::testing::ProgramRun;
using morv::testing::RunProgram;
using morv::testing::ScopedVariable;
using morv::testing::TemporaryFolder;

constexpr wchar_t kProbe[] = L"morv_firestore_loader_probe.exe";

// A folder with only the decoy library, which must never be taken.
class FirestoreLoader : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(
        CopyFileW((ProgramFolder() + L"decoy\\morvfirestore.dll").c_str(), decoy().c_str(), FALSE));
  }

  std::wstring decoy() const { return decoyFolder.path() + L"morvfirestore.dll"; }

  // Runs the probe from `folder`, in the decoy's folder.
  ProgramRun Probe(const std::wstring& folder, const std::wstring& arguments) const {
    const std::wstring program = folder + kProbe;
    return RunProgram(program, L"\"" + program + L"\" " + arguments, decoyFolder.path());
  }

  TemporaryFolder decoyFolder;
};

TEST_F(FirestoreLoader, TakesTheLibraryBesideTheProgram) {
  const ProgramRun run = Probe(ProgramFolder(), L"demo-project");
  EXPECT_EQ(run.exitCode, 0u) << run.output;
  EXPECT_EQ(run.output, "added stores/beside\n");
}

TEST_F(FirestoreLoader, TakesTheLibraryBesideTheProgramEvenWhenOneOfItsNameIsLoaded) {
  const ProgramRun run = Probe(ProgramFolder(), L"demo-project \"" + decoy() + L"\"");
  EXPECT_EQ(run.exitCode, 0u) << run.output;
  EXPECT_EQ(run.output, "added stores/beside\n");
}

TEST_F(FirestoreLoader, WithoutTheLibraryBesideTheProgramTheBackendIsUnimplemented) {
  TemporaryFolder lonely;
  CopyFromTests(kProbe, lonely.path());
  // The decoy lies in the working folder and on the PATH: neither is looked at.
  wchar_t path[32768];
  const DWORD length = GetEnvironmentVariableW(L"PATH", path, 32768);
  ScopedVariable searchPath(L"PATH", decoyFolder.path() + L";" + std::wstring(path, length));
  const ProgramRun run = Probe(lonely.path(), L"demo-project");
  EXPECT_EQ(run.exitCode, 2u) << run.output;
  EXPECT_EQ(run.output.rfind("error unimplemented: the Cloud Firestore backend: morvfirestore.dll "
                             "can't be loaded from " +
                                 Narrow(lonely.path()) + ": ",
                             0),
            0u)
      << run.output;
}

TEST_F(FirestoreLoader, TheLibrarysOwnRefusalReachesTheCaller) {
  const ProgramRun run = Probe(ProgramFolder(), L"refused");
  EXPECT_EQ(run.exitCode, 2u) << run.output;
  EXPECT_EQ(run.output, "error permission-denied: the test module refuses this project\n");
}

TEST(FirestoreModuleExports, OnlyTheMarkedEntryIsFoundByName) {
  const std::wstring path = ProgramFolder() + L"morvfirestore.dll";
  HMODULE module = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  ASSERT_NE(module, nullptr) << Narrow(path);
  EXPECT_NE(GetProcAddress(module, MORV_FIRESTORE_MODULE_ENTRY), nullptr);
  // Without the mark every function of a DLL would be exported.
  EXPECT_EQ(GetProcAddress(module, "MorvTestFirestoreModuleInternal"), nullptr);
  FreeLibrary(module);
}

}  // namespace
