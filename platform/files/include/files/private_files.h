// The application's own data on disk: folders and files kept for their owner only (0700 and
// 0600, whatever the umask; on Windows the access they inherit from the profile, which is its
// owner's), a whole file replaced durably in one step, the version of a file that a reader holds,
// and a lock that one process at a time may hold on a file. The system's part is native_files.h.
//
// Plain functions and small RAII values, usable on any thread; nothing here is shared between
// threads. Every failure throws FileError with the system's own text ("No space left on device").
#pragma once

#include "files/native_files.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

namespace morv::files {

// `path`, in Qt's form ("/" on every system), as the system's path.
std::filesystem::path nativePath(const QString& path);

// Creates `folder` and every missing folder above it, each for its owner only. Folders that are
// already there are left as they are. Throws when one can't be made or a file stands in the way.
void makePrivateFolder(const QString& folder);

// Creates `path` as an empty file for its owner only, unless something is already there (which is
// left untouched). Its folder must exist.
void createPrivateFile(const QString& path);

// Which version of a file a reader holds: a file put in its place (or changed in place) is told
// apart from it. On Linux the file itself stays open, so that no later file can take its identity
// (see native::heldByVersion). A default FileVersion stands for "no file".
class FileVersion {
 public:
  FileVersion() = default;
  FileVersion(FileVersion&& other) noexcept;
  FileVersion& operator=(FileVersion&& other) noexcept;
  FileVersion(const FileVersion&) = delete;
  FileVersion& operator=(const FileVersion&) = delete;
  ~FileVersion();

  // Whether `path` still is this version: the same file, not changed since (or still absent).
  // One status look-up; a path that can't be looked up counts as changed.
  bool isCurrent(const QString& path) const;

 private:
  friend struct FileAccess;

  native::OpenFile file_;
  std::optional<native::FileStamp> stamp_;  // none: no file
};

struct FileContents {
  QByteArray bytes;
  FileVersion version;
};

// The whole of `path` and the version read; nothing when there is no file.
std::optional<FileContents> readFile(const QString& path);

// Replaces `path` with a file that holds `bytes`, for its owner only: they are written to a new
// file beside it, synced to the disk, put in its place in one rename, and the folder is synced,
// so that after a crash either the old or the new file is there, whole. Every write is checked:
// a disk that fills up fails the call with its error, leaves the old file byte for byte and
// removes the new one. `beforeRename`, when given, runs once the new file is written and synced;
// if it throws, the replace is abandoned the same way. Returns the version written.
FileVersion replaceFile(const QString& path, const QByteArray& bytes,
                        const std::function<void()>& beforeRename = {});

// An exclusive lock on `path` (created for its owner only when missing, and never removed), held
// by this process from construction until destruction and released by the system if the process
// dies. Waits up to `timeout` while another holder has it, then throws.
class FileLock {
 public:
  FileLock(const QString& path, std::chrono::milliseconds timeout);
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  ~FileLock();

 private:
  native::OpenFile file_;
};

}  // namespace morv::files
