#include "preferences/preferences.h"

#include "coro_test.h"
#include "file_limits.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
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

// Puts `bytes` in place of the file in one rename, as another instance of the program does.
void replaceDisk(const QByteArray& bytes) {
  const QString aside = filePath() + QStringLiteral(".theirs");
  QFile file(aside);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  ASSERT_EQ(file.write(bytes), bytes.size());
  file.close();
  ASSERT_EQ(
      ::rename(QFile::encodeName(aside).constData(), QFile::encodeName(filePath()).constData()), 0);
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

TEST_F(PreferencesTest, TheFileIsOneCompactJsonObjectInUtf8WithKeysInOrder) {
  Preferences& prefs = open();
  runTask(prefs.setString(QStringLiteral("user_name"), QStringLiteral("花子 \"ハナ\" \\ 😀")));
  runTask(prefs.setString(
      QStringLiteral("morv_records_v1"),
      QStringLiteral(R"([{"createdAt":"2025-11-17T09:05:03.120","tags":["朝"]}])")));
  runTask(prefs.setString(QStringLiteral("store_id"), QStringLiteral("a/b\x7f")));
  EXPECT_EQ(
      readDisk(),
      R"({"morv_records_v1":"[{\"createdAt\":\"2025-11-17T09:05:03.120\",\"tags\":[\"朝\"]}]",)"
      "\"store_id\":\"a/b\x7f\","
      R"("user_name":"花子 \"ハナ\" \\ 😀"})");
}

TEST_F(PreferencesTest, ControlCharactersAreWrittenInTheirShortFormAndBothFormsAreRead) {
  // Earlier versions wrote U+0008 and U+000C as \u0008 and \u000c; a file may still hold either.
  writeDisk(
      "\xEF\xBB\xBF"
      R"({"old":"\u0008\u000c\u0001","new":"\b\f\u0001"})");
  Preferences& prefs = open();
  EXPECT_EQ(prefs.getString(QStringLiteral("old")), QStringLiteral("\b\f\x01"));
  EXPECT_EQ(prefs.getString(QStringLiteral("new")), QStringLiteral("\b\f\x01"));
  runTask(prefs.setString(QStringLiteral("k"), QStringLiteral("\b\t\n\f\r\x1f")));
  EXPECT_EQ(readDisk(), R"({"k":"\b\t\n\f\r\u001f","new":"\b\f\u0001","old":"\b\f\u0001"})");
}

TEST_F(PreferencesTest, ValuesThatAreNotTextsAreWrittenBackInTheOneJsonForm) {
  writeDisk(R"({ "o" : {"b": [1, -2.50, true, null, "\u00e9"], "a": {}}, "f": 1e-05, "s": "x" })");
  Preferences& prefs = open();
  runTask(prefs.setString(QStringLiteral("s"), QStringLiteral("y")));
  EXPECT_EQ(readDisk(), R"({"f":0.00001,"o":{"a":{},"b":[1,-2.5,true,null,"é"]},"s":"y"})");
}

TEST_F(PreferencesTest, AChangeByAnotherProgramIsReadAtTheNextOpen) {
  writeDisk(R"({"k":"on disk at open"})");
  Preferences& prefs = open();
  // Changed in place, then replaced by a rename as another instance does: each is seen at the
  // next open, and reads in between keep what was open.
  writeDisk(R"({"k":"changed later"})");
  EXPECT_EQ(prefs.getString(QStringLiteral("k")), QStringLiteral("on disk at open"));
  EXPECT_EQ(open().getString(QStringLiteral("k")), QStringLiteral("changed later"));
  replaceDisk(R"({"k":"replaced"})");
  EXPECT_EQ(open().getString(QStringLiteral("k")), QStringLiteral("replaced"));
  ASSERT_TRUE(QFile::remove(filePath()));
  EXPECT_EQ(open().getString(QStringLiteral("k")), std::nullopt);
  EXPECT_EQ(&open(), &prefs);
}

TEST_F(PreferencesTest, AWriteKeepsWhatAnotherProgramWroteMeanwhile) {
  Preferences& prefs = open();
  runTask(prefs.setString(QStringLiteral("mine"), QStringLiteral("1")));
  replaceDisk(R"({"mine":"1","theirs":"a","list":"[x]"})");
  // No open in between: the write itself reads the file again before it changes it.
  runTask(prefs.setString(QStringLiteral("mine"), QStringLiteral("2")));
  replaceDisk(R"({"mine":"2","theirs":"a","list":"[y,x]"})");
  std::optional<QString> seen;
  runTask(prefs.update(QStringLiteral("list"), [&seen](const std::optional<QString>& current) {
    seen = current;
    return std::optional<QString>(QStringLiteral("[z,") + current->mid(1));
  }));
  EXPECT_EQ(seen, QStringLiteral("[y,x]"));
  EXPECT_EQ(readDisk(), R"({"list":"[z,y,x]","mine":"2","theirs":"a"})");
}

TEST_F(PreferencesTest, AFileThatAnotherProgramLeftCorruptIsNeverWrittenOver) {
  Preferences& prefs = open();
  runTask(prefs.setString(QStringLiteral("k"), QStringLiteral("v")));
  replaceDisk("{\"k\":\"half written");
  EXPECT_THROW(runTask(prefs.setString(QStringLiteral("k"), QStringLiteral("w"))),
               PreferencesError);
  EXPECT_EQ(readDisk(), "{\"k\":\"half written");
  EXPECT_EQ(prefs.getString(QStringLiteral("k")), QStringLiteral("v"));
}

TEST_F(PreferencesTest, AWriteWaitsWhileAnotherProcessHoldsTheLock) {
  Preferences& prefs = open();
  runTask(prefs.setString(QStringLiteral("k"), QStringLiteral("first")));
  auto holder = std::make_unique<morv::files::FileLock>(filePath() + QStringLiteral(".lock"),
                                                        std::chrono::seconds(1));
  std::thread release([&holder] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    holder.reset();
  });
  const auto before = std::chrono::steady_clock::now();
  runTask(prefs.setString(QStringLiteral("k"), QStringLiteral("second")));
  const auto waited = std::chrono::steady_clock::now() - before;
  release.join();
  EXPECT_GE(waited, std::chrono::milliseconds(300));
  EXPECT_EQ(readDisk(), R"({"k":"second"})");
}

TEST_F(PreferencesTest, FullDiskFailsTheWriteWithItsReasonAndKeepsTheFileByteForByte) {
  Preferences& prefs = open();
  runTask(prefs.setString(QStringLiteral("k"), QString(3000, QLatin1Char('o'))));
  const QByteArray before = readDisk();
  {
    const morv::testing::ScopedFileSizeLimit limit(static_cast<rlim_t>(before.size()));
    try {
      runTask(prefs.setString(QStringLiteral("k"), QString(6000, QLatin1Char('n'))));
      ADD_FAILURE() << "a write cut short was reported as done";
    } catch (const PreferencesError& e) {
      const std::string text = e.what();
      EXPECT_NE(text.find("could not write preferences file"), std::string::npos) << text;
      EXPECT_NE(text.find("File too large"), std::string::npos) << text;
    }
    EXPECT_THROW(
        runTask(prefs.setStrings({{QStringLiteral("k"), QStringLiteral("short")},
                                  {QStringLiteral("big"), QString(6000, QLatin1Char('b'))}})),
        PreferencesError);
  }
  EXPECT_EQ(readDisk(), before);
  EXPECT_EQ(prefs.getString(QStringLiteral("k")), QString(3000, QLatin1Char('o')));
  EXPECT_EQ(prefs.getString(QStringLiteral("big")), std::nullopt);
  EXPECT_EQ(QDir(folderPath()).entryList(QDir::Files),
            (QStringList{"shared_preferences.json", "shared_preferences.json.lock"}));

  Preferences::resetForTesting();
  EXPECT_EQ(open().getString(QStringLiteral("k")), QString(3000, QLatin1Char('o')));
  runTask(open().setString(QStringLiteral("k"), QStringLiteral("room again")));
  EXPECT_EQ(readDisk(), R"({"k":"room again"})");
}

TEST_F(PreferencesTest, SeveralEntriesAreStoredTogetherOrNotAtAll) {
  Preferences& prefs = open();
  runTask(prefs.setStrings(
      {{QStringLiteral("a"), QStringLiteral("1")}, {QStringLiteral("b"), QStringLiteral("2")}}));
  EXPECT_EQ(readDisk(), R"({"a":"1","b":"2"})");
  const QString lone(QChar(0xdc00));
  EXPECT_THROW(runTask(prefs.setStrings(
                   {{QStringLiteral("a"), QStringLiteral("new")}, {QStringLiteral("b"), lone}})),
               PreferencesError);
  EXPECT_EQ(readDisk(), R"({"a":"1","b":"2"})");
  EXPECT_EQ(prefs.getString(QStringLiteral("a")), QStringLiteral("1"));
}

TEST_F(PreferencesTest, TheFolderAndItsFilesAreForTheOwnerOnlyWhateverTheUmask) {
  for (const mode_t mask : {mode_t{0}, mode_t{022}}) {
    SCOPED_TRACE(mask);
    Preferences::resetForTesting();
    QDir(folderPath()).removeRecursively();
    const morv::testing::ScopedUmask umask(mask);
    runTask(open().setString(QStringLiteral("store_code"), QStringLiteral("MRV-AB12")));
    EXPECT_EQ(morv::testing::permissionsOf(folderPath()), 0700);
    EXPECT_EQ(morv::testing::permissionsOf(filePath()), 0600);
    EXPECT_EQ(morv::testing::permissionsOf(filePath() + QStringLiteral(".lock")), 0600);
  }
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
  const QByteArray cases[] = {"{\"k\":\"unterminated",
                              "[\"an array\"]",
                              "\"a text\"",
                              "",
                              "{\"k\":\"v\"} trailing",
                              "{\"k\":\"\xff\"}",
                              "{\"k\":\"\\ud800\"}",
                              "{\"k\":\"\xed\xa0\x80\"}"};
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
  EXPECT_EQ(QDir(folderPath()).entryList(QDir::Files),
            (QStringList{"shared_preferences.json", "shared_preferences.json.lock"}))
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
