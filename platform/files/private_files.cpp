#include "files/private_files.h"

#include <QDir>

#include <filesystem>

namespace morv::files {

struct FileAccess {
  static FileVersion of(native::OpenFile file, const native::FileStamp& stamp) {
    FileVersion version;
    version.file_ = std::move(file);
    version.stamp_ = stamp;
    return version;
  }
};

std::filesystem::path nativePath(const QString& path) {
  // Qt writes "/" on every system; Windows' own form has "\".
  return std::filesystem::path(QDir::toNativeSeparators(path).toStdU16String());
}

void makePrivateFolder(const QString& folder) {
  native::makePrivateFolder(nativePath(folder));
}

void createPrivateFile(const QString& path) {
  native::createPrivateFile(nativePath(path));
}

FileVersion::FileVersion(FileVersion&& other) noexcept = default;
FileVersion& FileVersion::operator=(FileVersion&& other) noexcept = default;
FileVersion::~FileVersion() = default;

bool FileVersion::isCurrent(const QString& path) const {
  try {
    return native::currentStamp(nativePath(path)) == stamp_;
  } catch (const FileError&) {
    return false;  // can't be looked up: counts as changed
  }
}

std::optional<FileContents> readFile(const QString& path) {
  const std::filesystem::path file = nativePath(path);
  std::optional<native::OpenFile> opened = native::openForReading(file);
  if (!opened) {
    return std::nullopt;
  }
  const native::FileStamp stamp = native::stampOf(*opened, file);
  QByteArray bytes;
  native::readRest(*opened, stamp.size, bytes, file);
  return FileContents{std::move(bytes),
                      FileAccess::of(native::heldByVersion(std::move(*opened)), stamp)};
}

FileVersion replaceFile(const QString& path, const QByteArray& bytes,
                        const std::function<void()>& beforeRename) {
  native::Replaced replaced = native::replaceFile(
      nativePath(path), {bytes.constData(), static_cast<std::size_t>(bytes.size())}, beforeRename);
  return FileAccess::of(std::move(replaced.file), replaced.stamp);
}

FileLock::FileLock(const QString& path, std::chrono::milliseconds timeout)
    : file_(native::lockFile(nativePath(path), timeout)) {}

FileLock::~FileLock() {
  native::releaseLock(file_);
}

}  // namespace morv::files
