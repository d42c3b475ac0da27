#include "preferences/preferences.h"

#include "coro_test.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <string>
#include <vector>

namespace {

using morv::Preferences;
using morv::PreferencesError;
using morv::PreferencesTypeError;
using morv::testing::runTask;

QString folderPath() {
  return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString filePath() {
  return QDir(folderPath()).filePath(QStringLiteral("shared_preferences.json"));
}

QByteArray readDisk() {
  QFile file(filePath());
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << filePath().toStdString();
  return file.readAll();
}

void writeDisk(const QByteArray& bytes) {
  ASSERT_TRUE(QDir().mkpath(folderPath()));
  QFile file(filePath());
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  ASSERT_EQ(file.write(bytes), bytes.size());
}

Preferences& open() {
  return *runTask(Preferences::instance());
}

// Each test starts on a machine that has never stored a preference.
class PreferencesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Preferences::resetForTesting();
    QDir(folderPath()).removeRecursively();
  }
  void TearDown() override {
    Preferences::resetForTesting();
    QFile::remove(folderPath());  // a test may have put a plain file where the folder goes
    QDir(folderPath()).removeRecursively();
  }
};

TEST_F(PreferencesTest, NothingStoredOnAFreshMachine) {
  Preferences& prefs = open();
  EXPECT_EQ(prefs.getString(QStringLiteral("store_id")), std::nullopt);
  EXPECT_EQ(prefs.filePath(), filePath());
  EXPECT_FALSE(QFile::exists(filePath())) << "opening alone must not create the file";
}

TEST_F(PreferencesTest, ReadsSeeWritesAndRemovalsAtOnce) {
  Preferences& prefs = open();
  runTask(prefs.setString(QStringLiteral("user_name"), QStringLiteral("花子")));
  EXPECT_EQ(prefs.getString(QStringLiteral("user_name")), QStringLiteral("花子"));
  runTask(prefs.setString(QStringLiteral("user_name"), QStringLiteral("太郎")));
  EXPECT_EQ(prefs.getString(QStringLiteral("user_name")), QStringLiteral("太郎"));
  runTask(prefs.remove(QStringLiteral("user_name")));
  EXPECT_EQ(prefs.getString(QStringLiteral("user_name")), std::nullopt);
  runTask(prefs.remove(QStringLiteral("never_stored")));
  EXPECT_EQ(prefs.getString(QStringLiteral("never_stored")), std::nullopt);
}

TEST_F(PreferencesTest, EveryOpenInARunIsTheSameStore) {
  EXPECT_EQ(&open(), &open());
}

TEST_F(PreferencesTest, ValuesPersistAcrossAFreshOpen) {
  const QString awkward = QStringLiteral("改行\n\"引用\" \\ タブ\t\x01 😀");
  Preferences& first = open();
  runTask(first.setString(QStringLiteral("text"), awkward));
  runTask(first.setString(QStringLiteral("empty"), QString()));
  runTask(first.setString(QStringLiteral("gone"), QStringLiteral("x")));
  runTask(first.remove(QStringLiteral("gone")));

  Preferences::resetForTesting();
  Preferences& second = open();
  EXPECT_EQ(second.getString(QStringLiteral("text")), awkward);
  EXPECT_EQ(second.getString(QStringLiteral("empty")), QString());
  EXPECT_EQ(second.getString(QStringLiteral("gone")), std::nullopt);
}

TEST_F(PreferencesTest, EveryCharacterAtEveryPlaceSurvivesTheFile) {
  // Plain ASCII is written several characters at a time; a character that needs care must be
  // noticed wherever it falls within such a group.
  const QString specials[] = {QStringLiteral("\""),   QStringLiteral("\\"),   QStringLiteral("\n"),
                              QStringLiteral("\x1f"), QStringLiteral("\x7f"), QStringLiteral("é"),
                              QStringLiteral("レ"),   QStringLiteral("😀"),    QStringLiteral("/")};
  std::vector<QString> written;
  Preferences& prefs = open();
  for (const QString& special : specials) {
    for (int at = 0; at < 9; ++at) {
      QString value(9, QLatin1Char('a'));
      value.insert(at, special);
      runTask(prefs.setString(QStringLiteral("k%1").arg(written.size()), value));
      written.push_back(value);
    }
  }
  Preferences::resetForTesting();
  Preferences& reopened = open();
  for (std::size_t i = 0; i < written.size(); ++i) {
    EXPECT_EQ(reopened.getString(QStringLiteral("k%1").arg(i)), written[i])
        << written[i].toStdString();
  }
}

TEST_F(PreferencesTest, TheFileIsReadOnlyOnceARun) {
  writeDisk(R"({"k":"on disk at open"})");
  Preferences& prefs = open();
  writeDisk(R"({"k":"changed later"})");
  EXPECT_EQ(open().getString(QStringLiteral("k")), QStringLiteral("on disk at open"));
  EXPECT_EQ(&open(), &prefs);
}

TEST_F(PreferencesTest, ValueThatIsNotATextIsATypeErrorAndIsKept) {
  writeDisk(R"({"n":5,"s":"text","o":{"a":[1,2]}})");
  Preferences& prefs = open();
  EXPECT_THROW(prefs.getString(QStringLiteral("n")), PreferencesTypeError);
  EXPECT_THROW(prefs.getString(QStringLiteral("o")), PreferencesTypeError);
  EXPECT_EQ(prefs.getString(QStringLiteral("s")), QStringLiteral("text"));

  runTask(prefs.setString(QStringLiteral("s"), QStringLiteral("new")));
  Preferences::resetForTesting();
  Preferences& reopened = open();
  EXPECT_THROW(reopened.getString(QStringLiteral("n")), PreferencesTypeError);
  EXPECT_EQ(reopened.getString(QStringLiteral("s")), QStringLiteral("new"));
}

TEST_F(PreferencesTest, CorruptFileFailsTheOpenAndIsLeftAlone) {
  const QByteArray cases[] = {"{\"k\":\"unterminated", "[\"an array\"]", "\"a text\"", "",
                              "{\"k\":\"v\"} trailing"};
  for (const QByteArray& contents : cases) {
    Preferences::resetForTesting();
    writeDisk(contents);
    try {
      runTask(Preferences::instance());
      ADD_FAILURE() << "opened a corrupt file holding: " << contents.toStdString();
    } catch (const PreferencesError& e) {
      EXPECT_NE(std::string(e.what()).find(filePath().toStdString()), std::string::npos)
          << e.what();
    }
    EXPECT_EQ(readDisk(), contents) << "the corrupt file must not be wiped";
  }
  // Once the file is mended, the next open succeeds.
  writeDisk(R"({"k":"v"})");
  EXPECT_EQ(open().getString(QStringLiteral("k")), QStringLiteral("v"));
}

TEST_F(PreferencesTest, WriteThatCannotBeMadeThrowsAndKeepsTheOldValues) {
  Preferences& prefs = open();
  runTask(prefs.setString(QStringLiteral("k"), QStringLiteral("old")));

  // A plain file where the folder should be: no temporary file can be made beside the target.
  // (Permission bits alone don't stop root, which the tests may run as.)
  const QString folder = folderPath();
  const QString aside = folder + QStringLiteral(".aside");
  ASSERT_TRUE(QDir().rename(folder, aside));
  {
    QFile blocker(folder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  }

  try {
    runTask(prefs.setString(QStringLiteral("k"), QStringLiteral("new")));
    ADD_FAILURE() << "a write to an unwritable folder succeeded";
  } catch (const PreferencesError& e) {
    EXPECT_NE(std::string(e.what()).find("could not write preferences file"), std::string::npos)
        << e.what();
  }
  EXPECT_EQ(prefs.getString(QStringLiteral("k")), QStringLiteral("old"));

  EXPECT_THROW(runTask(prefs.setString(QStringLiteral("added"), QStringLiteral("x"))),
               PreferencesError);
  EXPECT_EQ(prefs.getString(QStringLiteral("added")), std::nullopt);

  EXPECT_THROW(runTask(prefs.remove(QStringLiteral("k"))), PreferencesError);
  EXPECT_EQ(prefs.getString(QStringLiteral("k")), QStringLiteral("old"));

  ASSERT_TRUE(QFile::remove(folder));
  ASSERT_TRUE(QDir().rename(aside, folder));
  Preferences::resetForTesting();
  EXPECT_EQ(open().getString(QStringLiteral("k")), QStringLiteral("old"));
}

TEST_F(PreferencesTest, CrashBeforeTheReplaceLeavesTheOldFileWhole) {
  Preferences& prefs = open();
  runTask(prefs.setString(QStringLiteral("k"), QStringLiteral("old")));
  const QByteArray before = readDisk();

  struct SimulatedCrash {};
  QByteArray onDiskAtCrash;
  Preferences::setBeforeReplaceHookForTesting([&](const QString& path) {
    EXPECT_EQ(path, filePath());
    onDiskAtCrash = readDisk();
    throw SimulatedCrash{};
  });
  EXPECT_THROW(runTask(prefs.setString(QStringLiteral("k"), QStringLiteral("new"))),
               SimulatedCrash);

  // The new contents were written by then, yet the file on disk was still the old one.
  EXPECT_EQ(onDiskAtCrash, before);
  EXPECT_EQ(readDisk(), before);
  EXPECT_EQ(prefs.getString(QStringLiteral("k")), QStringLiteral("old"));
  EXPECT_EQ(QDir(folderPath()).entryList(QDir::Files), QStringList{"shared_preferences.json"})
      << "the abandoned temporary file must be gone";

  Preferences::resetForTesting();
  EXPECT_EQ(open().getString(QStringLiteral("k")), QStringLiteral("old"));
}

TEST_F(PreferencesTest, TextWithAnUnpairedSurrogateIsRefused) {
  Preferences& prefs = open();
  runTask(prefs.setString(QStringLiteral("k"), QStringLiteral("old")));
  const QString lone(QChar(0xd800));
  EXPECT_THROW(runTask(prefs.setString(QStringLiteral("k"), QStringLiteral("a") + lone)),
               PreferencesError);
  EXPECT_THROW(runTask(prefs.setString(lone, QStringLiteral("v"))), PreferencesError);
  EXPECT_EQ(prefs.getString(QStringLiteral("k")), QStringLiteral("old"));
  EXPECT_EQ(prefs.getString(lone), std::nullopt);
}

}  // namespace
