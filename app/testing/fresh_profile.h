// Tests: a machine that has never run the application, with the preferences store forgotten.
#pragma once

#include "preferences/preferences.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QStandardPaths>

namespace morv::testing {

// Empties the test's application-data folder and makes the next open read the file again.
inline void resetProfile() {
  Preferences::resetForTesting();
  QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).removeRecursively();
}

// Every test starts and ends on a fresh profile.
class FreshProfileTest : public ::testing::Test {
 protected:
  void SetUp() override { resetProfile(); }
  void TearDown() override { resetProfile(); }
};

}  // namespace morv::testing
