// Tests: real short writes and a chosen umask, for the time a test needs them.
#pragma once

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <QFile>
#include <QString>

#include <stdexcept>

namespace morv::testing {

// Limits the size of every file this process writes to `bytes`: a write past it is cut short
// and the next one fails with EFBIG, as on a disk that fills up. The signal that such a write
// raises is ignored meanwhile; both are restored at the end of the scope.
class ScopedFileSizeLimit {
 public:
  explicit ScopedFileSizeLimit(rlim_t bytes) {
    if (::getrlimit(RLIMIT_FSIZE, &old_) != 0) {
      throw std::runtime_error("getrlimit failed");
    }
    oldHandler_ = ::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = old_;
    limited.rlim_cur = bytes;
    if (::setrlimit(RLIMIT_FSIZE, &limited) != 0) {
      ::signal(SIGXFSZ, oldHandler_);
      throw std::runtime_error("setrlimit failed");
    }
  }
  ~ScopedFileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &old_);
    ::signal(SIGXFSZ, oldHandler_);
  }
  ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
  ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;

 private:
  rlimit old_{};
  sighandler_t oldHandler_ = SIG_DFL;
};

// Runs the rest of the scope with the umask `mask`.
class ScopedUmask {
 public:
  explicit ScopedUmask(mode_t mask) : old_(::umask(mask)) {}
  ~ScopedUmask() { ::umask(old_); }
  ScopedUmask(const ScopedUmask&) = delete;
  ScopedUmask& operator=(const ScopedUmask&) = delete;

 private:
  mode_t old_;
};

// The permission bits of `path`, or -1 when it can't be looked up.
inline int permissionsOf(const QString& path) {
  struct stat status {};
  return ::stat(QFile::encodeName(path).constData(), &status) == 0
             ? static_cast<int>(status.st_mode & 07777)
             : -1;
}

}  // namespace morv::testing
