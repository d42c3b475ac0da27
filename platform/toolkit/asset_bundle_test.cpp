#include "toolkit/asset_bundle.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>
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

  // The message of the AssetError that `name` gives, loaded and mapped alike.
  static std::string failureOf(const QString& name) {
    std::string loaded = "no error";
    try {
      AssetBundle::load(name);
    } catch (const AssetError& e) {
      loaded = e.what();
    }
    std::string mapped = "no error";
    try {
      AssetBundle::map(name);
    } catch (const AssetError& e) {
      mapped = e.what();
    }
    EXPECT_EQ(loaded, mapped) << name.toStdString();
    return loaded;
  }

  QTemporaryDir dir_;
  QString previousRoot_;
};

TEST_F(AssetBundleTest, LoadsTheBytesOfANamedAsset) {
  EXPECT_EQ(AssetBundle::load(QStringLiteral("assets/fonts/x.ttf")), QByteArray("font\0bytes", 10));
  EXPECT_TRUE(AssetBundle::contains(QStringLiteral("assets/fonts/x.ttf")));
}

TEST_F(AssetBundleTest, MapsTheSameBytesAndKeepsThemAfterTheBundleMovesOn) {
  std::shared_ptr<const morv::toolkit::MappedFile> mapped =
      AssetBundle::map(QStringLiteral("assets/fonts/x.ttf"));
  AssetBundle::setRoot(QString());
  EXPECT_EQ(mapped->bytes(), QByteArray("font\0bytes", 10));

  QFile empty(dir_.filePath(QStringLiteral("assets/empty.bin")));
  ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
  empty.close();
  AssetBundle::setRoot(dir_.path());
  EXPECT_TRUE(AssetBundle::map(QStringLiteral("assets/empty.bin"))->bytes().isEmpty());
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
