#include "toolkit/asset_bundle.h"

#include <QFile>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace morv::toolkit {

std::shared_ptr<const MappedAsset> AssetBundle::map(const QString& name) {
  const QByteArray path = QFile::encodeName(filePath(name));
  auto failure = [&name](int error) {
    return AssetError(failureText(name, QStringLiteral("cannot be read: %1")
                                            .arg(QString::fromLocal8Bit(std::strerror(error))))
                          .toStdString());
  };
  const int file = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
  if (file < 0) {
    throw failure(errno);
  }
  struct stat status {};
  if (::fstat(file, &status) != 0) {
    const int error = errno;
    ::close(file);
    throw failure(error);
  }
  const auto size = static_cast<qsizetype>(status.st_size);
  void* data = nullptr;
  if (size > 0) {
    data = ::mmap(nullptr, static_cast<size_t>(size), PROT_READ, MAP_PRIVATE, file, 0);
  }
  const int error = errno;
  ::close(file);  // the mapping stays valid without the descriptor
  if (data == MAP_FAILED) {
    throw failure(error);
  }
  return std::make_shared<const MappedAsset>(MappedAsset::Key(), data, data != nullptr ? size : 0);
}

MappedAsset::MappedAsset(Key, const void* data, qsizetype size) : data_(data), size_(size) {}

MappedAsset::~MappedAsset() {
  if (data_ != nullptr) {
    ::munmap(const_cast<void*>(data_), static_cast<size_t>(size_));
  }
}

QByteArray MappedAsset::bytes() const {
  return QByteArray::fromRawData(static_cast<const char*>(data_), size_);
}

}  // namespace morv::toolkit
