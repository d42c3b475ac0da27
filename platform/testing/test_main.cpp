// Test entry shared by every test executable: a QApplication on the platform that ctest sets
// (offscreen), and a private, empty profile so that parallel test processes never share files.

#include "private_profile.h"

#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv) {
  const morv::testing::PrivateProfile profile;
  if (!profile.isValid()) {
    return 2;
  }
  morv::testing::preferTheOffscreenPlatform();

  QApplication app(argc, argv);

  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
