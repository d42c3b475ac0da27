// Test entry shared by every test executable: a QApplication on the platform that ctest sets
// (offscreen), and a private, empty profile so that parallel test processes never share files.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

#include <cstdlib>

int main(int argc, char** argv) {
  QTemporaryDir profile;
  if (!profile.isValid()) {
    return 2;
  }
  const QByteArray root = profile.path().toUtf8();
  setenv("HOME", root.constData(), 1);
  setenv("XDG_DATA_HOME", (root + "/data").constData(), 1);
  setenv("XDG_CONFIG_HOME", (root + "/config").constData(), 1);
  setenv("XDG_CACHE_HOME", (root + "/cache").constData(), 1);
  setenv("XDG_RUNTIME_DIR", root.constData(), 1);
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  }

  QApplication app(argc, argv);
  QCoreApplication::setOrganizationName(QStringLiteral("Orsel Partners"));
  QCoreApplication::setApplicationName(QStringLiteral("Morvane"));

  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
