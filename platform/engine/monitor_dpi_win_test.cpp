#include "test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using morv::testing::ProgramFolder;
using morv::testing::RunProgram;
using morv::testing::ScopedUserRegistryValue;

TEST(MonitorDpi, AMonitorReportsTheUsersScaleSetting) {
  // The scale setting of this system; each probe reads it when it starts.
  ScopedUserRegistryValue logPixels(L"Control Panel\\Desktop", L"LogPixels");
  for (DWORD dpi : {120u, 144u, 96u}) {
    logPixels.SetDword(dpi);
    const std::wstring probe = ProgramFolder() + L"morv_monitor_dpi_probe.exe";
    const auto run = RunProgram(probe, L"\"" + probe + L"\"");
    ASSERT_EQ(run.exitCode, 0u) << run.output;
    const std::string expected = std::to_string(dpi);
    EXPECT_EQ(run.output, "nearest=" + expected + " primary=" + expected + "\n") << dpi;
  }
}

}  // namespace
