#include "toolkit/asset_bundle.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <string>

namespace {

using morv::toolkit::AssetBundle;
using morv::toolkit::AssetError;

class AssetBundleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    ASSERT_TRUE(QDir(dir_.path()).mkpath(QStringLiteral("assets/fonts")));
    QFile file(dir_.filePath(QStringLiteral("assets/fonts/x.ttf")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray("font\0bytes", 10));
    previousRoot_ = AssetBundle::root();
    AssetBundle::setRoot(dir_.path());
  }
  void TearDown() override { AssetBundle::setRoot(previousRoot_); }

  // The message of the AssetError that `name` gives.
  static std::string failureOf(const QString& name) {
    try {
      AssetBundle::load(name);
    } catch (const AssetError& e) {
      return e.what();
    }
    return "no error";
  }

  QTemporaryDir dir_;
  QString previousRoot_;
};

TEST_F(AssetBundleTest, LoadsTheBytesOfANamedAsset) {
  EXPECT_EQ(AssetBundle::load(QStringLiteral("assets/fonts/x.ttf")), QByteArray("font\0bytes", 10));
  EXPECT_TRUE(AssetBundle::contains(QStringLiteral("assets/fonts/x.ttf")));
}

TEST_F(AssetBundleTest, RejectsMissingAndEscapingNamesNamingTheAsset) {
  const char* names[] = {"assets/fonts/missing.ttf", "../outside.ttf", "assets/../../outside.ttf",
                         "/etc/hostname", "assets/fonts"};
  for (const char* name : names) {
    const std::string message = failureOf(QString::fromUtf8(name));
    EXPECT_NE(message.find(name), std::string::npos) << name << ": " << message;
    EXPECT_FALSE(AssetBundle::contains(QString::fromUtf8(name))) << name;
  }
}

TEST_F(AssetBundleTest, FailsWithoutARoot) {
  AssetBundle::setRoot(QString());
  EXPECT_NE(failureOf(QStringLiteral("assets/fonts/x.ttf")).find("no asset folder"),
            std::string::npos);
}

}  // namespace
