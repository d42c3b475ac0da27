#include "files/private_files.h"

#include "file_limits.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <string>

namespace {

using morv::files::createPrivateFile;
using morv::files::FileError;
using morv::files::FileLock;
using morv::files::makePrivateFolder;
using morv::files::readFile;
using morv::files::replaceFile;
using morv::testing::permissionsOf;
using morv::testing::ScopedFileSizeLimit;
using morv::testing::ScopedUmask;

QByteArray contentsOf(const QString& path) {
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
  return file.readAll();
}

void writeInPlace(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  ASSERT_EQ(file.write(bytes), bytes.size());
}

class PrivateFilesTest : public ::testing::Test {
 protected:
  QString path(const char* name) const { return dir_.filePath(QString::fromUtf8(name)); }
  QStringList entries() const {
    return QDir(dir_.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
  }

  QTemporaryDir dir_;
};

TEST_F(PrivateFilesTest, FoldersAndFilesAreForTheOwnerOnlyWhateverTheUmask) {
  for (const mode_t mask : {mode_t{0}, mode_t{022}, mode_t{077}}) {
    SCOPED_TRACE(mask);
    const QString root = path("root");
    QDir(root).removeRecursively();
    const ScopedUmask umask(mask);
    makePrivateFolder(root + QStringLiteral("/company/product"));
    EXPECT_EQ(permissionsOf(root), 0700);
    EXPECT_EQ(permissionsOf(root + QStringLiteral("/company")), 0700);
    EXPECT_EQ(permissionsOf(root + QStringLiteral("/company/product")), 0700);

    const QString folder = root + QStringLiteral("/company/product");
    createPrivateFile(folder + QStringLiteral("/created"));
    EXPECT_EQ(permissionsOf(folder + QStringLiteral("/created")), 0600);
    replaceFile(folder + QStringLiteral("/replaced"), "x");
    EXPECT_EQ(permissionsOf(folder + QStringLiteral("/replaced")), 0600);
    {
      const FileLock lock(folder + QStringLiteral("/lock"), std::chrono::milliseconds(100));
      EXPECT_EQ(permissionsOf(folder + QStringLiteral("/lock")), 0600);
    }
  }
}

TEST_F(PrivateFilesTest, WhatIsAlreadyThereIsLeftAsItIs) {
  const QString folder = path("shared");
  ASSERT_TRUE(QDir().mkdir(folder));
  ASSERT_TRUE(QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                QFile::ReadGroup | QFile::ExeGroup));
  makePrivateFolder(folder);
  EXPECT_EQ(permissionsOf(folder), 0750);

  const QString file = folder + QStringLiteral("/existing");
  writeInPlace(file, "kept");
  createPrivateFile(file);
  EXPECT_EQ(contentsOf(file), "kept");

  writeInPlace(path("plain"), "");
  EXPECT_THROW(makePrivateFolder(path("plain") + QStringLiteral("/below")), FileError);
}

TEST_F(PrivateFilesTest, ReplaceWritesTheBytesAndLeavesNoOtherFile) {
  const QString target = path("prefs.json");
  writeInPlace(target, "old");
  replaceFile(target, "new contents");
  EXPECT_EQ(contentsOf(target), "new contents");
  EXPECT_EQ(entries(), QStringList{"prefs.json"});
}

TEST_F(PrivateFilesTest, ShortWriteFailsWithTheSystemsTextAndKeepsTheOldFile) {
  const QString target = path("prefs.json");
  const QByteArray old(3000, 'o');
  writeInPlace(target, old);
  const QByteArray larger(20000, 'n');
  try {
    const ScopedFileSizeLimit limit(4096);  // the new file is cut short after 4 KB
    replaceFile(target, larger);
    ADD_FAILURE() << "a write cut short was reported as done";
  } catch (const FileError& e) {
    EXPECT_NE(std::string(e.what()).find("File too large"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find(target.toStdString()), std::string::npos) << e.what();
  }
  EXPECT_EQ(contentsOf(target), old);
  EXPECT_EQ(entries(), QStringList{"prefs.json"}) << "the cut-short file must be removed";

  replaceFile(target, larger);  // with room again
  EXPECT_EQ(contentsOf(target), larger);
}

TEST_F(PrivateFilesTest, ReplaceAbandonedBeforeTheRenameKeepsTheOldFile) {
  const QString target = path("prefs.json");
  writeInPlace(target, "old");
  struct Crash {};
  EXPECT_THROW(replaceFile(target, "new", [] { throw Crash{}; }), Crash);
  EXPECT_EQ(contentsOf(target), "old");
  EXPECT_EQ(entries(), QStringList{"prefs.json"});
}

TEST_F(PrivateFilesTest, VersionTellsEveryLaterChangeApart) {
  const QString target = path("prefs.json");
  EXPECT_EQ(readFile(target), std::nullopt);
  EXPECT_TRUE(morv::files::FileVersion().isCurrent(target)) << "no file, as known";

  const morv::files::FileVersion written = replaceFile(target, "one");
  EXPECT_TRUE(written.isCurrent(target));
  EXPECT_FALSE(morv::files::FileVersion().isCurrent(target));

  std::optional<morv::files::FileContents> read = readFile(target);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->bytes, "one");
  EXPECT_TRUE(read->version.isCurrent(target));

  // The same bytes put in its place by another writer, at once: a new file all the same.
  replaceFile(target, "one");
  EXPECT_FALSE(read->version.isCurrent(target));
  EXPECT_FALSE(written.isCurrent(target));

  read = readFile(target);
  writeInPlace(target, "changed in place");
  EXPECT_FALSE(read->version.isCurrent(target));

  read = readFile(target);
  ASSERT_TRUE(QFile::remove(target));
  EXPECT_FALSE(read->version.isCurrent(target));
}

TEST_F(PrivateFilesTest, LockIsHeldByOneHolderAtATime) {
  const QString lockPath = path("prefs.lock");
  auto held = std::make_unique<FileLock>(lockPath, std::chrono::milliseconds(100));
  const auto before = std::chrono::steady_clock::now();
  try {
    const FileLock second(lockPath, std::chrono::milliseconds(150));
    ADD_FAILURE() << "two holders at once";
  } catch (const FileError& e) {
    EXPECT_NE(std::string(e.what()).find("another process holds its lock"), std::string::npos)
        << e.what();
  }
  EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(150))
      << "the lock must be waited for";
  held.reset();
  EXPECT_NO_THROW(FileLock(lockPath, std::chrono::milliseconds(100)));
  EXPECT_TRUE(QFile::exists(lockPath)) << "the lock file stays for the next holder";
}

}  // namespace
