#include "files/private_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <string>
#include <system_error>
#include <thread>

namespace morv::files {

struct FileAccess {
  static FileVersion of(int fd, const struct stat& status) {
    FileVersion version;
    version.fd_ = fd;
    version.device_ = status.st_dev;
    version.inode_ = status.st_ino;
    version.size_ = status.st_size;
    version.modifiedNs_ = status.st_mtim.tv_sec * 1'000'000'000LL + status.st_mtim.tv_nsec;
    return version;
  }
};

namespace {

constexpr mode_t kPrivateFile = 0600;
constexpr mode_t kPrivateFolder = 0700;

std::string quoted(const QString& path) {
  return "\"" + path.toStdString() + "\"";
}

[[noreturn]] void fail(const std::string& what, const std::string& reason) {
  throw FileError(what + ": " + reason, reason);
}

[[noreturn]] void fail(const std::string& what, int error) {
  fail(what, std::system_category().message(error));
}

// Closes on destruction unless released.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd_ >= 0) {
      ::close(fd_);
    }
  }
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

// Opens `path`, creating it for its owner only when missing; the umask can't widen or narrow the
// mode of a file made here. Returns -1 with errno set on failure.
int openPrivate(const QByteArray& path, int flags) {
  int fd = ::open(path.constData(), flags | O_CREAT | O_EXCL | O_CLOEXEC, kPrivateFile);
  if (fd >= 0) {
    if (::fchmod(fd, kPrivateFile) != 0) {
      const int error = errno;
      ::close(fd);
      errno = error;
      return -1;
    }
    return fd;
  }
  if (errno != EEXIST) {
    return -1;
  }
  return ::open(path.constData(), flags | O_CLOEXEC);
}

void writeAll(int fd, const char* data, std::size_t size, const QString& path) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) {
        continue;
      }
      fail("could not write " + quoted(path), errno);
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
}

}  // namespace

void makePrivateFolder(const QString& folder) {
  const QString absolute = QFileInfo(folder).absoluteFilePath();
  struct stat existing {};
  if (::stat(QFile::encodeName(absolute).constData(), &existing) == 0 &&
      S_ISDIR(existing.st_mode)) {
    return;  // the common case, on every write
  }
  // Each folder from the top down: the ones that exist are passed, the missing ones made.
  qsizetype from = 1;
  while (from <= absolute.size()) {
    qsizetype end = absolute.indexOf(QLatin1Char('/'), from);
    if (end < 0) {
      end = absolute.size();
    }
    const QString part = absolute.left(end);
    from = end + 1;
    if (end > 0 && absolute[end - 1] == QLatin1Char('/')) {
      continue;
    }
    const QByteArray path = QFile::encodeName(part);
    struct stat status {};
    if (::stat(path.constData(), &status) == 0) {
      if (!S_ISDIR(status.st_mode)) {
        fail("could not create the folder " + quoted(folder), quoted(part) + " is not a folder");
      }
      continue;
    }
    if (::mkdir(path.constData(), kPrivateFolder) != 0) {
      if (errno == EEXIST) {
        continue;  // made meanwhile by another process
      }
      fail("could not create the folder " + quoted(folder), errno);
    }
    if (::chmod(path.constData(), kPrivateFolder) != 0) {
      fail("could not create the folder " + quoted(folder), errno);
    }
  }
}

void createPrivateFile(const QString& path) {
  const Fd fd(::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                     kPrivateFile));
  if (fd.get() < 0) {
    if (errno == EEXIST) {
      return;  // not opened: it may be a file only its reader may open
    }
    fail("could not create " + quoted(path), errno);
  }
  if (::fchmod(fd.get(), kPrivateFile) != 0) {
    fail("could not create " + quoted(path), errno);
  }
}

FileVersion::FileVersion(FileVersion&& other) noexcept {
  *this = std::move(other);
}

FileVersion& FileVersion::operator=(FileVersion&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) {
      ::close(fd_);
    }
    fd_ = std::exchange(other.fd_, -1);
    device_ = other.device_;
    inode_ = other.inode_;
    size_ = other.size_;
    modifiedNs_ = other.modifiedNs_;
  }
  return *this;
}

FileVersion::~FileVersion() {
  if (fd_ >= 0) {
    ::close(fd_);
  }
}

bool FileVersion::isCurrent(const QString& path) const {
  struct stat status {};
  if (::stat(QFile::encodeName(path).constData(), &status) != 0) {
    return errno == ENOENT && fd_ < 0;
  }
  // While this version's file is held open its inode can't be reused, so a file put in its place
  // always differs in device or inode; size and time catch a change made in place.
  return fd_ >= 0 && status.st_dev == device_ && status.st_ino == inode_ &&
         status.st_size == size_ &&
         status.st_mtim.tv_sec * 1'000'000'000LL + status.st_mtim.tv_nsec == modifiedNs_;
}

std::optional<FileContents> readFile(const QString& path) {
  Fd fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) {
    if (errno == ENOENT) {
      return std::nullopt;
    }
    fail("could not read " + quoted(path), errno);
  }
  struct stat status {};
  if (::fstat(fd.get(), &status) != 0) {
    fail("could not read " + quoted(path), errno);
  }
  QByteArray bytes;
  bytes.resize(static_cast<qsizetype>(status.st_size));
  qsizetype filled = 0;
  for (;;) {
    if (filled == bytes.size()) {
      bytes.resize(bytes.size() + 4096);  // the file grew in place while it was read
    }
    const ssize_t got =
        ::read(fd.get(), bytes.data() + filled, static_cast<std::size_t>(bytes.size() - filled));
    if (got < 0) {
      if (errno == EINTR) {
        continue;
      }
      fail("could not read " + quoted(path), errno);
    }
    if (got == 0) {
      break;
    }
    filled += got;
  }
  bytes.resize(filled);
  return FileContents{std::move(bytes), FileAccess::of(fd.release(), status)};
}

FileVersion replaceFile(const QString& path, const QByteArray& bytes,
                        const std::function<void()>& beforeRename) {
  const QByteArray target = QFile::encodeName(path);
  QByteArray temporary = target + ".XXXXXX";
  Fd fd(::mkostemp(temporary.data(), O_CLOEXEC));
  if (fd.get() < 0) {
    fail("could not write " + quoted(path), errno);
  }
  struct stat status {};
  try {
    if (::fchmod(fd.get(), kPrivateFile) != 0) {
      fail("could not write " + quoted(path), errno);
    }
    writeAll(fd.get(), bytes.constData(), static_cast<std::size_t>(bytes.size()), path);
    if (::fsync(fd.get()) != 0 || ::fstat(fd.get(), &status) != 0) {
      fail("could not write " + quoted(path), errno);
    }
    if (beforeRename) {
      beforeRename();
    }
    if (::rename(temporary.constData(), target.constData()) != 0) {
      fail("could not write " + quoted(path), errno);
    }
  } catch (...) {
    ::unlink(temporary.constData());
    throw;
  }
  // The rename lives in the folder: without this sync a crash could bring the old file back. A
  // folder that can't be synced (some network file systems refuse) has no stronger way, and the
  // new file is in place either way, so its error is not the caller's.
  const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
  if (Fd dir(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)); dir.get() >= 0) {
    ::fsync(dir.get());
  }
  return FileAccess::of(fd.release(), status);
}

FileLock::FileLock(const QString& path, std::chrono::milliseconds timeout) {
  Fd fd(openPrivate(QFile::encodeName(path), O_RDWR));
  if (fd.get() < 0) {
    fail("could not lock " + quoted(path), errno);
  }
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) {
      continue;
    }
    if (errno != EWOULDBLOCK) {
      fail("could not lock " + quoted(path), errno);
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      fail("could not lock " + quoted(path),
           "another process holds its lock (waited " + std::to_string(timeout.count()) + " ms)");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  fd_ = fd.release();
}

FileLock::~FileLock() {
  ::close(fd_);  // releases the lock
}

}  // namespace morv::files
