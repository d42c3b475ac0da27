#include "files/native_files.h"

#include "internal/native_support.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

namespace morv::files::native {

namespace {

using internal::fail;
using internal::quoted;

constexpr mode_t kPrivateFile = 0600;
constexpr mode_t kPrivateFolder = 0700;

[[noreturn]] void failWithErrno(const std::string& what) {
  fail(what, internal::systemText(errno));
}

int fd(const OpenFile& file) {
  return static_cast<int>(file.handle());
}

FileStamp stampFrom(const struct stat& status) {
  return {static_cast<std::uint64_t>(status.st_dev), 0, static_cast<std::uint64_t>(status.st_ino),
          status.st_size, status.st_mtim.tv_sec * 1'000'000'000LL + status.st_mtim.tv_nsec};
}

FileStamp stampOf(const OpenFile& file, const std::string& what) {
  struct stat status {};
  if (::fstat(fd(file), &status) != 0) {
    failWithErrno(what);
  }
  return stampFrom(status);
}

// Opens `path`, creating it for its owner only when missing; the umask can't widen or narrow the
// mode of a file made here. Returns -1 with errno set on failure.
int openPrivate(const char* path, int flags) {
  int made = ::open(path, flags | O_CREAT | O_EXCL | O_CLOEXEC, kPrivateFile);
  if (made >= 0) {
    if (::fchmod(made, kPrivateFile) != 0) {
      const int error = errno;
      ::close(made);
      errno = error;
      return -1;
    }
    return made;
  }
  if (errno != EEXIST) {
    return -1;
  }
  return ::open(path, flags | O_CLOEXEC);
}

void writeAll(int file, const char* data, std::size_t size, const std::string& what) {
  while (size > 0) {
    const ssize_t written = ::write(file, data, size);
    if (written < 0) {
      if (errno == EINTR) {
        continue;
      }
      failWithErrno(what);
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
}

}  // namespace

namespace internal {

void closeHandle(std::intptr_t handle) noexcept {
  ::close(static_cast<int>(handle));
}

void unmapView(const char* data, std::size_t size) noexcept {
  ::munmap(const_cast<char*>(data), size);
}

Entry entryAt(const std::filesystem::path& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) {
    return Entry::missing;
  }
  return S_ISDIR(status.st_mode) ? Entry::folder : Entry::other;
}

bool makeFolder(const std::filesystem::path& path, const std::string& what) {
  if (::mkdir(path.c_str(), kPrivateFolder) != 0) {
    if (errno == EEXIST) {
      return false;
    }
    failWithErrno(what);
  }
  if (::chmod(path.c_str(), kPrivateFolder) != 0) {
    failWithErrno(what);
  }
  return true;
}

OpenFile openLockFile(const std::filesystem::path& path, const std::string& what) {
  OpenFile file(openPrivate(path.c_str(), O_RDWR));
  if (!file.isOpen()) {
    failWithErrno(what);
  }
  return file;
}

bool tryLock(const OpenFile& file, const std::string& what) {
  for (;;) {
    if (::flock(fd(file), LOCK_EX | LOCK_NB) == 0) {
      return true;
    }
    if (errno == EWOULDBLOCK) {
      return false;
    }
    if (errno != EINTR) {
      failWithErrno(what);
    }
  }
}

}  // namespace internal

void createPrivateFile(const std::filesystem::path& path) {
  const OpenFile file(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kPrivateFile));
  if (!file.isOpen()) {
    if (errno == EEXIST) {
      return;  // not opened: it may be a file only its reader may open
    }
    failWithErrno("could not create " + quoted(path));
  }
  if (::fchmod(fd(file), kPrivateFile) != 0) {
    failWithErrno("could not create " + quoted(path));
  }
}

std::optional<FileStamp> currentStamp(const std::filesystem::path& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) {
    if (errno == ENOENT) {
      return std::nullopt;
    }
    failWithErrno("could not look up " + quoted(path));
  }
  return stampFrom(status);
}

std::optional<OpenFile> openForReading(const std::filesystem::path& path) {
  OpenFile file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!file.isOpen()) {
    if (errno == ENOENT) {
      return std::nullopt;
    }
    failWithErrno("could not read " + quoted(path));
  }
  return file;
}

FileStamp stampOf(const OpenFile& file, const std::filesystem::path& path) {
  return stampOf(file, "could not read " + quoted(path));
}

std::size_t readSome(const OpenFile& file, char* into, std::size_t size,
                     const std::filesystem::path& path) {
  for (;;) {
    const ssize_t got = ::read(fd(file), into, size);
    if (got >= 0) {
      return static_cast<std::size_t>(got);
    }
    if (errno != EINTR) {
      failWithErrno("could not read " + quoted(path));
    }
  }
}

OpenFile heldByVersion(OpenFile file) {
  // While the file is held open its inode can't be reused, so a file put in its place always
  // differs in device or inode; size and time catch a change made in place.
  return file;
}

Replaced replaceFile(const std::filesystem::path& path, std::span<const char> bytes,
                     const std::function<void()>& beforeRename) {
  const std::string what = "could not write " + quoted(path);
  std::string temporary = path.native() + ".XXXXXX";
  OpenFile file(::mkostemp(temporary.data(), O_CLOEXEC));
  if (!file.isOpen()) {
    failWithErrno(what);
  }
  FileStamp stamp;
  try {
    if (::fchmod(fd(file), kPrivateFile) != 0) {
      failWithErrno(what);
    }
    writeAll(fd(file), bytes.data(), bytes.size(), what);
    if (::fsync(fd(file)) != 0) {
      failWithErrno(what);
    }
    stamp = stampOf(file, what);
    if (beforeRename) {
      beforeRename();
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
      failWithErrno(what);
    }
  } catch (...) {
    ::unlink(temporary.c_str());
    throw;
  }
  // The rename lives in the folder: without this sync a crash could bring the old file back. A
  // folder that can't be synced (some network file systems refuse) has no stronger way, and the
  // new file is in place either way, so its error is not the caller's.
  std::error_code error;
  const std::filesystem::path folder = std::filesystem::absolute(path, error).parent_path();
  if (const OpenFile dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
      dir.isOpen()) {
    ::fsync(fd(dir));
  }
  return {heldByVersion(std::move(file)), stamp};
}

MappedView mapForReading(const std::filesystem::path& path) {
  const std::string what = "could not read " + quoted(path);
  const OpenFile file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!file.isOpen()) {
    failWithErrno(what);
  }
  const auto size = static_cast<std::size_t>(stampOf(file, what).size);
  if (size == 0) {
    return MappedView();  // mmap refuses a length of 0
  }
  void* data = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd(file), 0);
  if (data == MAP_FAILED) {
    failWithErrno(what);
  }
  // The mapping stays valid without the descriptor.
  return MappedView(static_cast<const char*>(data), size, OpenFile());
}

void releaseLock(OpenFile& file) noexcept {
  file.close();  // releases the lock
}

}  // namespace morv::files::native
