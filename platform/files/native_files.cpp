#include "files/native_files.h"

#include "internal/native_support.h"

#include <string>
#include <system_error>
#include <thread>

namespace morv::files::native {

namespace internal {

std::string quoted(const std::filesystem::path& path) {
  const std::u8string name = path.u8string();
  std::string text(1, '"');
  text.append(name.begin(), name.end());
  text += '"';
  return text;
}

void fail(const std::string& what, const std::string& reason) {
  throw FileError(what + ": " + reason, reason);
}

std::string systemText(int code) {
  return std::system_category().message(code);
}

}  // namespace internal

using internal::fail;
using internal::quoted;

OpenFile& OpenFile::operator=(OpenFile&& other) noexcept {
  if (this != &other) {
    close();
    handle_ = std::exchange(other.handle_, kNone);
  }
  return *this;
}

void OpenFile::close() noexcept {
  if (handle_ != kNone) {
    internal::closeHandle(std::exchange(handle_, kNone));
  }
}

MappedView::MappedView(MappedView&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      file_(std::move(other.file_)) {}

MappedView& MappedView::operator=(MappedView&& other) noexcept {
  if (this != &other) {
    unmap();
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    file_ = std::move(other.file_);
  }
  return *this;
}

void MappedView::unmap() noexcept {
  if (data_ != nullptr) {
    internal::unmapView(std::exchange(data_, nullptr), std::exchange(size_, 0));
  }
  file_.close();
}

void makePrivateFolder(const std::filesystem::path& folder) {
  using internal::Entry;
  std::error_code error;
  const std::filesystem::path absolute =
      std::filesystem::absolute(folder, error).lexically_normal();
  const std::string what = "could not create the folder " + quoted(folder);
  if (error) {
    fail(what, error.message());
  }
  if (internal::entryAt(absolute) == Entry::folder) {
    return;  // the common case, on every write
  }
  // Each folder from the top down: the ones that exist are passed, the missing ones made.
  std::filesystem::path part = absolute.root_path();
  for (const std::filesystem::path& name : absolute.relative_path()) {
    if (name.empty()) {
      continue;  // after a final separator
    }
    part /= name;
    switch (internal::entryAt(part)) {
      case Entry::folder:
        continue;
      case Entry::other:
        fail(what, quoted(part) + " is not a folder");
      case Entry::missing:
        // Made meanwhile by another process, or made here.
        internal::makeFolder(part, what);
        continue;
    }
  }
}

OpenFile lockFile(const std::filesystem::path& path, std::chrono::milliseconds timeout) {
  const std::string what = "could not lock " + quoted(path);
  OpenFile file = internal::openLockFile(path, what);
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!internal::tryLock(file, what)) {
    if (std::chrono::steady_clock::now() >= deadline) {
      fail(what,
           "another process holds its lock (waited " + std::to_string(timeout.count()) + " ms)");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return file;
}

}  // namespace morv::files::native
