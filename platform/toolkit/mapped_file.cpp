#include "toolkit/mapped_file.h"

#include "files/private_files.h"

#include <utility>

namespace morv::toolkit {

std::shared_ptr<const MappedFile> MappedFile::open(const QString& path, QString* error) {
  try {
    return std::make_shared<const MappedFile>(
        Key(), files::native::mapForReading(files::nativePath(path)));
  } catch (const files::FileError& failure) {
    if (error != nullptr) {
      *error = QString::fromStdString(failure.reason());
    }
    return nullptr;
  }
}

MappedFile::MappedFile(Key, files::native::MappedView view) : view_(std::move(view)) {}

QByteArray MappedFile::bytes() const {
  return QByteArray::fromRawData(view_.data(), static_cast<qsizetype>(view_.size()));
}

}  // namespace morv::toolkit
