#include "files/native_files.h"

#include "test_support.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <thread>

namespace {

namespace native = morv::files::native;
using morv::files::FileError;
using morv::testing::Narrow;
using morv::testing::ProgramFolder;
using morv::testing::TemporaryFolder;
using std::filesystem::path;

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

std::string systemText(DWORD error) {
  return std::system_category().message(static_cast<int>(error));
}

std::string quoted(const path& file) {
  return "\"" + Narrow(file.native()) + "\"";
}

// Plain Win32 reads and writes, apart from the code under test.
void writeInPlace(const path& file, const std::string& bytes) {
  HANDLE handle = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(handle, INVALID_HANDLE_VALUE) << Narrow(file.native());
  DWORD written = 0;
  const BOOL ok =
      WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(handle);
  ASSERT_TRUE(ok && written == bytes.size());
}

std::string contentsOf(const path& file) {
  HANDLE handle = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    ADD_FAILURE() << "can't open " << Narrow(file.native());
    return {};
  }
  std::string bytes;
  char buffer[65536];
  DWORD got = 0;
  while (ReadFile(handle, buffer, sizeof buffer, &got, nullptr) && got > 0) {
    bytes.append(buffer, got);
  }
  CloseHandle(handle);
  return bytes;
}

// `file` opened as another program would, sharing it for every use.
HANDLE openShared(const path& file, DWORD access) {
  return CreateFileW(file.c_str(), access, kShareAll, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                     nullptr);
}

bool isFolder(const path& file) {
  const DWORD attributes = GetFileAttributesW(file.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

class NativeFilesTest : public ::testing::Test {
 protected:
  path at(const std::wstring& name) const { return path(folder_.path() + name); }

  std::set<std::wstring> entries(const path& where = {}) const {
    const std::wstring pattern = (where.empty() ? folder_.path() : where.native() + L"\\") + L"*";
    std::set<std::wstring> names;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(pattern.c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
      do {
        const std::wstring name = found.cFileName;
        if (name != L"." && name != L"..") {
          names.insert(name);
        }
      } while (FindNextFileW(search, &found));
      FindClose(search);
    }
    return names;
  }

  TemporaryFolder folder_;
};

TEST_F(NativeFilesTest, FoldersAreMadeAndWhatIsAlreadyThereIsLeftAsItIs) {
  native::makePrivateFolder(at(L"root\\company\\product\\"));
  EXPECT_TRUE(isFolder(at(L"root\\company\\product")));
  native::makePrivateFolder(at(L"root\\company\\product"));  // already there

  const path file = at(L"root\\company\\product\\existing");
  writeInPlace(file, "kept");
  native::createPrivateFile(file);
  EXPECT_EQ(contentsOf(file), "kept");
  native::createPrivateFile(at(L"root\\created"));
  EXPECT_EQ(contentsOf(at(L"root\\created")), "");

  try {
    native::makePrivateFolder(at(L"root\\created\\below"));
    ADD_FAILURE() << "a folder below a file";
  } catch (const FileError& e) {
    EXPECT_EQ(e.reason(), quoted(at(L"root\\created")) + " is not a folder");
  }
}

TEST_F(NativeFilesTest, PathsOutsideAsciiAreUsedAsTheyAre) {
  const path folder = at(L"\u5e97\u8217\\Morvane");  // 店舗
  native::makePrivateFolder(folder);
  const path target = folder / L"\u8a2d\u5b9a.json";  // 設定.json
  native::replaceFile(target, std::string_view("x"), {});
  EXPECT_EQ(contentsOf(target), "x");
  EXPECT_EQ(entries(folder), std::set<std::wstring>{L"\u8a2d\u5b9a.json"});
  try {
    native::createPrivateFile(folder / L"\u7121\u3044\\file");  // 無い
    ADD_FAILURE() << "a file in a missing folder";
  } catch (const FileError& e) {
    EXPECT_NE(
        std::string(e.what()).find("\xe5\xba\x97\xe8\x88\x97\\Morvane\\\xe7\x84\xa1\xe3\x81\x84"),
        std::string::npos)
        << e.what();
  }
}

TEST_F(NativeFilesTest, ReplaceWritesTheBytesAndLeavesNoOtherFile) {
  const path target = at(L"prefs.json");
  writeInPlace(target, "old");
  const native::Replaced replaced =
      native::replaceFile(target, std::string_view("new contents"), {});
  EXPECT_EQ(contentsOf(target), "new contents");
  EXPECT_EQ(entries(), std::set<std::wstring>{L"prefs.json"});
  EXPECT_FALSE(replaced.file.isOpen()) << "an open file would keep the next replace out";
}

TEST_F(NativeFilesTest, ShortWriteFailsWithTheSystemsTextAndKeepsTheOldFile) {
  wchar_t text[32] = {};
  ASSERT_GT(GetEnvironmentVariableW(L"MORV_WINE_FILE_SIZE_LIMIT", text, 32), 0u)
      << "run through ctest, which has tools/wine.sh limit the size of the files written";
  const DWORD limit = std::stoul(text);

  // The limit is in force: a plain write past it is cut short, and the next one is refused with
  // the error that the code under test is to report.
  const std::string larger(limit + 65536, 'n');
  DWORD refusal = 0;
  {
    HANDLE probe = CreateFileW(at(L"probe").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(probe, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    EXPECT_TRUE(
        WriteFile(probe, larger.data(), static_cast<DWORD>(larger.size()), &written, nullptr));
    EXPECT_EQ(written, limit);
    EXPECT_FALSE(WriteFile(probe, "n", 1, &written, nullptr));
    refusal = GetLastError();
    CloseHandle(probe);
    ASSERT_TRUE(DeleteFileW(at(L"probe").c_str()));
  }

  const path target = at(L"prefs.json");
  const std::string old(3000, 'o');
  writeInPlace(target, old);
  try {
    native::replaceFile(target, larger, {});
    ADD_FAILURE() << "a write cut short was reported as done";
  } catch (const FileError& e) {
    EXPECT_EQ(e.reason(), systemText(refusal));
    EXPECT_EQ(std::string(e.what()), "could not write " + quoted(target) + ": " + e.reason());
  }
  EXPECT_EQ(contentsOf(target), old);
  EXPECT_EQ(entries(), std::set<std::wstring>{L"prefs.json"}) << "the cut-short file must go";

  const std::string fits(limit / 2, 'f');
  native::replaceFile(target, fits, {});
  EXPECT_EQ(contentsOf(target), fits);
}

TEST_F(NativeFilesTest, ReplaceAbandonedBeforeTheRenameKeepsTheOldFile) {
  const path target = at(L"prefs.json");
  writeInPlace(target, "old");
  struct Crash {};
  EXPECT_THROW(native::replaceFile(target, std::string_view("new"), [] { throw Crash{}; }), Crash);
  EXPECT_EQ(contentsOf(target), "old");
  EXPECT_EQ(entries(), std::set<std::wstring>{L"prefs.json"});
}

// Another instance of the program may be reading the file at the moment it is replaced, and an
// open file can't be replaced on Windows.
TEST_F(NativeFilesTest, AReaderOfTheOldFileIsWaitedForAMoment) {
  const path target = at(L"prefs.json");
  writeInPlace(target, "old");
  HANDLE reader = openShared(target, GENERIC_READ);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  std::thread letGo([reader] {
    Sleep(200);
    CloseHandle(reader);
  });
  EXPECT_NO_THROW(native::replaceFile(target, std::string_view("new"), {}));
  letGo.join();
  EXPECT_EQ(contentsOf(target), "new");
  EXPECT_EQ(entries(), std::set<std::wstring>{L"prefs.json"});
}

TEST_F(NativeFilesTest, AReaderThatKeepsTheOldFileOpenFailsTheReplaceAndKeepsIt) {
  const path target = at(L"prefs.json");
  writeInPlace(target, "old");
  HANDLE reader = openShared(target, GENERIC_READ);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  try {
    native::replaceFile(target, std::string_view("new"), {});
    ADD_FAILURE() << "replaced a file that is held open";
  } catch (const FileError& e) {
    EXPECT_EQ(e.reason(), systemText(ERROR_ACCESS_DENIED));
  }
  CloseHandle(reader);
  EXPECT_EQ(contentsOf(target), "old");
  EXPECT_EQ(entries(), std::set<std::wstring>{L"prefs.json"});
}

TEST_F(NativeFilesTest, StampsTellEveryLaterChangeApart) {
  const path target = at(L"prefs.json");
  EXPECT_EQ(native::currentStamp(target), std::nullopt);

  const native::FileStamp written = native::replaceFile(target, std::string_view("one"), {}).stamp;
  EXPECT_EQ(native::currentStamp(target), written);

  std::optional<native::OpenFile> opened = native::openForReading(target);
  ASSERT_TRUE(opened);
  const native::FileStamp read = native::stampOf(*opened, target);
  std::string bytes;
  native::readRest(*opened, read.size, bytes, target);
  EXPECT_EQ(bytes, "one");
  EXPECT_EQ(read, written);
  EXPECT_FALSE(native::heldByVersion(std::move(*opened)).isOpen());

  // The same bytes put in its place by another writer, at once: a new file all the same.
  native::replaceFile(target, std::string_view("one"), {});
  const std::optional<native::FileStamp> replaced = native::currentStamp(target);
  ASSERT_TRUE(replaced);
  EXPECT_NE(*replaced, read);

  writeInPlace(target, "changed in place");
  const std::optional<native::FileStamp> changed = native::currentStamp(target);
  ASSERT_TRUE(changed);
  EXPECT_EQ(changed->fileLow, replaced->fileLow) << "the same file";
  EXPECT_NE(*changed, *replaced);

  ASSERT_TRUE(DeleteFileW(target.c_str()));
  EXPECT_EQ(native::currentStamp(target), std::nullopt);
  EXPECT_EQ(native::openForReading(at(L"missing\\prefs.json")), std::nullopt)
      << "no folder, no file";
}

// What the program maps (its fonts) must not change under the bytes it has handed out.
TEST_F(NativeFilesTest, AMappedFileKeepsWritersOutAndReadersIn) {
  const path font = at(L"font.ttf");
  writeInPlace(font, "glyphs");
  auto open = [&font](DWORD access) {
    HANDLE handle = openShared(font, access);
    const DWORD error = handle == INVALID_HANDLE_VALUE ? GetLastError() : ERROR_SUCCESS;
    if (handle != INVALID_HANDLE_VALUE) {
      CloseHandle(handle);
    }
    return error;
  };
  {
    const native::MappedView view = native::mapForReading(font);
    EXPECT_EQ(open(GENERIC_WRITE), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    EXPECT_EQ(open(GENERIC_READ), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(contentsOf(font), "glyphs");
    EXPECT_EQ(std::string(view.data(), view.size()), "glyphs");
  }
  EXPECT_EQ(open(GENERIC_WRITE), static_cast<DWORD>(ERROR_SUCCESS)) << "the view has gone";

  // A file that a writer holds open can't be mapped; the reason says why.
  HANDLE writer = openShared(font, GENERIC_WRITE);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  try {
    native::mapForReading(font);
    ADD_FAILURE() << "mapped a file that is open for writing";
  } catch (const FileError& e) {
    EXPECT_EQ(e.reason(), systemText(ERROR_SHARING_VIOLATION));
  }
  CloseHandle(writer);
}

TEST_F(NativeFilesTest, LockIsHeldByOneHolderAtATime) {
  const path lockPath = at(L"prefs.lock");
  native::OpenFile held = native::lockFile(lockPath, std::chrono::milliseconds(100));
  const auto before = std::chrono::steady_clock::now();
  try {
    native::lockFile(lockPath, std::chrono::milliseconds(150));
    ADD_FAILURE() << "two holders at once";
  } catch (const FileError& e) {
    EXPECT_EQ(e.reason(), "another process holds its lock (waited 150 ms)") << e.what();
  }
  EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(150))
      << "the lock must be waited for";
  native::releaseLock(held);
  native::OpenFile next = native::lockFile(lockPath, std::chrono::milliseconds(100));
  EXPECT_TRUE(next.isOpen());
  native::releaseLock(next);
  EXPECT_EQ(entries(), std::set<std::wstring>{L"prefs.lock"}) << "the lock file stays";
}

TEST_F(NativeFilesTest, ALockIsFreedWhenTheProcessThatHoldsItEnds) {
  const path lockPath = at(L"prefs.lock");
  const path marker = at(L"held");
  const std::wstring probe = ProgramFolder() + L"morv_lock_holder_probe.exe";
  std::wstring commandLine =
      L"\"" + probe + L"\" \"" + lockPath.native() + L"\" \"" + marker.native() + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION holder{};
  ASSERT_TRUE(CreateProcessW(probe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                             nullptr, &startup, &holder));
  CloseHandle(holder.hThread);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (GetFileAttributesW(marker.c_str()) == INVALID_FILE_ATTRIBUTES &&
         std::chrono::steady_clock::now() < deadline &&
         WaitForSingleObject(holder.hProcess, 0) == WAIT_TIMEOUT) {
    Sleep(10);
  }
  ASSERT_NE(GetFileAttributesW(marker.c_str()), INVALID_FILE_ATTRIBUTES)
      << "the other process didn't take the lock";

  EXPECT_THROW(native::lockFile(lockPath, std::chrono::milliseconds(100)), FileError);
  TerminateProcess(holder.hProcess, 9);
  WaitForSingleObject(holder.hProcess, INFINITE);
  CloseHandle(holder.hProcess);
  native::OpenFile mine = native::lockFile(lockPath, std::chrono::seconds(5));
  EXPECT_TRUE(mine.isOpen());
  native::releaseLock(mine);
}

}  // namespace
