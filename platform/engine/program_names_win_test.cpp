#include "program_names.h"

#include "test_support.h"

#include <gtest/gtest.h>

namespace {

using morv::engine::programNames;
using morv::engine::runningProgramNames;
using morv::testing::ProgramFolder;

// This test program carries the host's resources, so its version block is morvhost.exe's.
TEST(ProgramNames, TheRunningProgramsVersionBlockNamesCompanyAndProduct) {
  const auto names = runningProgramNames();
  ASSERT_TRUE(names.has_value());
  EXPECT_EQ(names->company, "Orsel Partners");
  EXPECT_EQ(names->product, "Morvane");

  const auto host = programNames(ProgramFolder() + L"morvhost.exe");
  ASSERT_TRUE(host.has_value());
  EXPECT_EQ(host->company, "Orsel Partners");
  EXPECT_EQ(host->product, "Morvane");
}

TEST(ProgramNames, AFileWithoutAVersionBlockNamesNothing) {
  EXPECT_FALSE(programNames(ProgramFolder() + L"morvengine.dll").has_value());
  EXPECT_FALSE(programNames(ProgramFolder() + L"no-such-file.exe").has_value());
}

}  // namespace
