#include "files/native_files.h"

#include "internal/native_support.h"

#include <windows.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>

namespace morv::files::native {

namespace {

using internal::fail;
using internal::quoted;

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// How long a replace waits for readers of the old file to let go of it: a file that is open can't
// be replaced on Windows, and another instance of the program may be reading it just then.
constexpr std::chrono::seconds kBusyTargetWait{1};

[[noreturn]] void failWithLastError(const std::string& what) {
  fail(what, internal::systemText(static_cast<int>(GetLastError())));
}

HANDLE handleOf(const OpenFile& file) {
  return reinterpret_cast<HANDLE>(file.handle());
}

OpenFile own(HANDLE handle) {
  return OpenFile(reinterpret_cast<std::intptr_t>(handle));
}

bool isMissing(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

FileStamp stampOf(const OpenFile& file, const std::string& what) {
  FILE_ID_INFO id{};
  BY_HANDLE_FILE_INFORMATION information{};
  if (!GetFileInformationByHandleEx(handleOf(file), FileIdInfo, &id, sizeof id) ||
      !GetFileInformationByHandle(handleOf(file), &information)) {
    failWithLastError(what);
  }
  FileStamp stamp;
  stamp.volume = id.VolumeSerialNumber;
  static_assert(sizeof id.FileId.Identifier == 2 * sizeof(std::uint64_t));
  std::memcpy(&stamp.fileLow, id.FileId.Identifier, sizeof stamp.fileLow);
  std::memcpy(&stamp.fileHigh, id.FileId.Identifier + sizeof stamp.fileLow, sizeof stamp.fileHigh);
  stamp.size = static_cast<std::int64_t>((std::uint64_t{information.nFileSizeHigh} << 32) |
                                         information.nFileSizeLow);
  stamp.modified =
      static_cast<std::int64_t>((std::uint64_t{information.ftLastWriteTime.dwHighDateTime} << 32) |
                                information.ftLastWriteTime.dwLowDateTime);
  return stamp;
}

void writeAll(const OpenFile& file, const char* data, std::size_t size, const std::string& what) {
  while (size > 0) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size, DWORD{1} << 30));
    DWORD written = 0;
    if (!WriteFile(handleOf(file), data, chunk, &written, nullptr)) {
      failWithLastError(what);
    }
    if (written == 0) {
      fail(what, "the system wrote nothing");
    }
    data += written;
    size -= written;
  }
}

// A new file beside `path`, with a name of its own: beside it, so that the rename stays on one
// volume and the file takes the access that the folder gives.
std::pair<OpenFile, std::wstring> makeTemporaryBeside(const std::filesystem::path& path,
                                                      const std::string& what) {
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0;; ++attempt) {
    std::wstring name = path.native() + L"." + std::to_wstring(GetCurrentProcessId()) + L"-" +
                        std::to_wstring(GetTickCount64()) + L"-" + std::to_wstring(++counter);
    HANDLE handle = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
      return {own(handle), std::move(name)};
    }
    if (GetLastError() != ERROR_FILE_EXISTS || attempt == 100) {
      failWithLastError(what);
    }
  }
}

void moveInPlace(const std::wstring& temporary, const std::filesystem::path& path,
                 const std::string& what) {
  const auto deadline = std::chrono::steady_clock::now() + kBusyTargetWait;
  // Written through: the call returns once the rename is on the disk.
  while (!MoveFileExW(temporary.c_str(), path.c_str(),
                      MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    const DWORD error = GetLastError();
    const bool busy = error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION ||
                      error == ERROR_LOCK_VIOLATION;
    if (!busy || std::chrono::steady_clock::now() >= deadline) {
      fail(what, internal::systemText(static_cast<int>(error)));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

}  // namespace

namespace internal {

void closeHandle(std::intptr_t handle) noexcept {
  CloseHandle(reinterpret_cast<HANDLE>(handle));
}

void unmapView(const char* data, std::size_t) noexcept {
  UnmapViewOfFile(data);
}

Entry entryAt(const std::filesystem::path& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    return Entry::missing;
  }
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? Entry::folder : Entry::other;
}

bool makeFolder(const std::filesystem::path& path, const std::string& what) {
  // No security of our own: the folder inherits its parent's, which in the profile is its owner's.
  if (CreateDirectoryW(path.c_str(), nullptr)) {
    return true;
  }
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    return false;
  }
  failWithLastError(what);
}

OpenFile openLockFile(const std::filesystem::path& path, const std::string& what) {
  HANDLE handle = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    failWithLastError(what);
  }
  return own(handle);
}

bool tryLock(const OpenFile& file, const std::string& what) {
  OVERLAPPED whole{};
  if (LockFileEx(handleOf(file), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD,
                 MAXDWORD, &whole)) {
    return true;
  }
  if (GetLastError() == ERROR_LOCK_VIOLATION) {
    return false;
  }
  failWithLastError(what);
}

}  // namespace internal

void createPrivateFile(const std::filesystem::path& path) {
  HANDLE handle = CreateFileW(path.c_str(), GENERIC_WRITE, kShareAll, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    if (GetLastError() == ERROR_FILE_EXISTS) {
      return;
    }
    failWithLastError("could not create " + quoted(path));
  }
  CloseHandle(handle);
}

std::optional<FileStamp> currentStamp(const std::filesystem::path& path) {
  HANDLE handle = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  const std::string what = "could not look up " + quoted(path);
  if (handle == INVALID_HANDLE_VALUE) {
    if (isMissing(GetLastError())) {
      return std::nullopt;
    }
    failWithLastError(what);
  }
  return stampOf(own(handle), what);
}

std::optional<OpenFile> openForReading(const std::filesystem::path& path) {
  // Shared for every use, so that the reader keeps no other process from writing or removing it.
  HANDLE handle = CreateFileW(path.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                              FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    if (isMissing(GetLastError())) {
      return std::nullopt;
    }
    failWithLastError("could not read " + quoted(path));
  }
  return own(handle);
}

FileStamp stampOf(const OpenFile& file, const std::filesystem::path& path) {
  return stampOf(file, "could not read " + quoted(path));
}

std::size_t readSome(const OpenFile& file, char* into, std::size_t size,
                     const std::filesystem::path& path) {
  DWORD got = 0;
  if (!ReadFile(handleOf(file), into,
                static_cast<DWORD>(std::min<std::size_t>(size, DWORD{1} << 30)), &got, nullptr)) {
    failWithLastError("could not read " + quoted(path));
  }
  return got;
}

OpenFile heldByVersion(OpenFile file) {
  file.close();
  return file;
}

Replaced replaceFile(const std::filesystem::path& path, std::span<const char> bytes,
                     const std::function<void()>& beforeRename) {
  const std::string what = "could not write " + quoted(path);
  auto [file, temporary] = makeTemporaryBeside(path, what);
  FileStamp stamp;
  try {
    writeAll(file, bytes.data(), bytes.size(), what);
    if (!FlushFileBuffers(handleOf(file))) {
      failWithLastError(what);
    }
    // Its id, size and time stay with it through the rename.
    stamp = stampOf(file, what);
    file.close();  // an open file can't be renamed
    if (beforeRename) {
      beforeRename();
    }
    moveInPlace(temporary, path, what);
  } catch (...) {
    file.close();
    DeleteFileW(temporary.c_str());
    throw;
  }
  return {OpenFile(), stamp};
}

MappedView mapForReading(const std::filesystem::path& path) {
  const std::string what = "could not read " + quoted(path);
  // The handle stays open with the view, so that no writer can change the bytes under it (a mapped
  // file can't be cut short on Windows, but it can be written in place).
  HANDLE handle = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    failWithLastError(what);
  }
  OpenFile file = own(handle);
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(handle, &size)) {
    failWithLastError(what);
  }
  if (size.QuadPart == 0) {
    return MappedView();  // a mapping of an empty file is refused
  }
  HANDLE mapping = CreateFileMappingW(handle, nullptr, PAGE_READONLY, 0, 0, nullptr);
  if (mapping == nullptr) {
    failWithLastError(what);
  }
  const void* data = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
  const DWORD error = GetLastError();
  CloseHandle(mapping);  // the view keeps it
  if (data == nullptr) {
    fail(what, internal::systemText(static_cast<int>(error)));
  }
  return MappedView(static_cast<const char*>(data), static_cast<std::size_t>(size.QuadPart),
                    std::move(file));
}

void releaseLock(OpenFile& file) noexcept {
  if (file.isOpen()) {
    // Closing releases it too, but only when the system gets round to it.
    OVERLAPPED whole{};
    UnlockFileEx(handleOf(file), 0, MAXDWORD, MAXDWORD, &whole);
  }
  file.close();
}

}  // namespace morv::files::native
