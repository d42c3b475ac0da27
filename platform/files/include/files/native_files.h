// The system's part of private_files.h, without Qt, so that each platform's form builds and is
// tested where Qt isn't there: paths as std::filesystem::path, bytes as spans. One form a platform
// (native_files_linux.cpp, native_files_win.cpp); what is the same on both is in native_files.cpp.
//
// Owner-only: on Linux folders are made 0700 and files 0600, whatever the umask. On Windows they
// take the access that they inherit from the folder they are made in, which for the user's profile
// is its owner's (with the system and the administrators); nothing here narrows or widens it.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>

namespace morv::files {

class FileError : public std::runtime_error {
 public:
  // `message` names what failed and where, ending in `reason`, the cause alone.
  FileError(const std::string& message, std::string reason)
      : std::runtime_error(message), reason_(std::move(reason)) {}

  const std::string& reason() const { return reason_; }

 private:
  std::string reason_;
};

namespace native {

// A file that the system holds open for us (a descriptor, or a HANDLE), closed on destruction.
class OpenFile {
 public:
  // -1 is "none" on both: no descriptor, and INVALID_HANDLE_VALUE.
  static constexpr std::intptr_t kNone = -1;

  OpenFile() = default;
  explicit OpenFile(std::intptr_t handle) : handle_(handle) {}
  OpenFile(OpenFile&& other) noexcept : handle_(std::exchange(other.handle_, kNone)) {}
  OpenFile& operator=(OpenFile&& other) noexcept;
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  ~OpenFile() { close(); }

  bool isOpen() const { return handle_ != kNone; }
  std::intptr_t handle() const { return handle_; }
  void close() noexcept;

 private:
  std::intptr_t handle_ = kNone;
};

// What tells one version of a file from another: which file it is (its volume and its number
// there), its size and when it was last written.
struct FileStamp {
  std::uint64_t volume = 0;
  std::uint64_t fileHigh = 0;  // the file's number: the inode on Linux, the 128-bit id on Windows
  std::uint64_t fileLow = 0;
  std::int64_t size = 0;
  std::int64_t modified = 0;  // in the system's unit
  bool operator==(const FileStamp&) const = default;
};

// As in private_files.h.
void makePrivateFolder(const std::filesystem::path& folder);
void createPrivateFile(const std::filesystem::path& path);

// The stamp of the file now at `path`; nothing when there is none. Throws FileError when it can't
// be looked up. One look-up.
std::optional<FileStamp> currentStamp(const std::filesystem::path& path);

// `path` opened for reading; nothing when there is no file.
std::optional<OpenFile> openForReading(const std::filesystem::path& path);
FileStamp stampOf(const OpenFile& file, const std::filesystem::path& path);
// Reads up to `size` bytes into `into`; 0 at the end of the file. `path` is for the message.
std::size_t readSome(const OpenFile& file, char* into, std::size_t size,
                     const std::filesystem::path& path);

// The rest of `file` into `bytes` (a QByteArray or a std::string), starting with room for
// `expected` bytes.
template <typename Bytes>
void readRest(const OpenFile& file, std::int64_t expected, Bytes& bytes,
              const std::filesystem::path& path) {
  using Size = decltype(bytes.size());
  bytes.resize(static_cast<Size>(expected));
  Size filled = 0;
  for (;;) {
    if (filled == bytes.size()) {
      bytes.resize(bytes.size() + 4096);  // the file grew in place while it was read
    }
    const std::size_t got = readSome(file, bytes.data() + filled,
                                     static_cast<std::size_t>(bytes.size() - filled), path);
    if (got == 0) {
      break;
    }
    filled += static_cast<Size>(got);
  }
  bytes.resize(filled);
}

// What a version of a file keeps of the file it was read or written from. On Linux the file stays
// open, so that no later file can take its inode. On Windows nothing does: a file held open there
// can't be replaced, and the id that NTFS gives a file carries a count of its reuses.
OpenFile heldByVersion(OpenFile file);

struct Replaced {
  OpenFile file;  // as heldByVersion
  FileStamp stamp;
};

// As replaceFile in private_files.h. On Windows the new file is put in place with MoveFileExW
// (replacing, written through), waiting a moment for a reader that has the old one open.
Replaced replaceFile(const std::filesystem::path& path, std::span<const char> bytes,
                     const std::function<void()>& beforeRename);

// A file's bytes mapped into memory for reading: the system reads a page only when it is first
// touched, so a large file (a font) costs nothing until it is used, and then only the parts that
// are. Unmapped on destruction; any thread may read it or destroy it.
//
// On Windows the file stays open with the view, writers shut out (others may read it, rename it or
// remove it): the bytes stay those of the file as it was mapped. On Linux nothing keeps another
// process from writing it meanwhile.
class MappedView {
 public:
  MappedView() = default;
  MappedView(MappedView&& other) noexcept;
  MappedView& operator=(MappedView&& other) noexcept;
  MappedView(const MappedView&) = delete;
  MappedView& operator=(const MappedView&) = delete;
  ~MappedView() { unmap(); }

  const char* data() const { return data_; }
  std::size_t size() const { return size_; }

 private:
  friend MappedView mapForReading(const std::filesystem::path& path);
  MappedView(const char* data, std::size_t size, OpenFile file)
      : data_(data), size_(size), file_(std::move(file)) {}
  void unmap() noexcept;

  const char* data_ = nullptr;  // null for an empty file: nothing is mapped
  std::size_t size_ = 0;
  OpenFile file_;
};

// The whole of `path` mapped for reading; an empty file gives a view of no bytes. Does no reading
// of its own. Throws FileError ("could not read", the quoted path, then the system's reason) when
// the file can't be opened or mapped.
MappedView mapForReading(const std::filesystem::path& path);

// The lock file `path` (made when missing, never removed), opened and locked exclusively, waiting
// up to `timeout` for another holder. Closing it with releaseLock lets the next holder in; the
// system does that too when the process ends.
OpenFile lockFile(const std::filesystem::path& path, std::chrono::milliseconds timeout);
void releaseLock(OpenFile& file) noexcept;

}  // namespace native
}  // namespace morv::files
