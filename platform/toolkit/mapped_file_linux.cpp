#include "toolkit/mapped_file.h"

#include <QFile>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace morv::toolkit {

std::shared_ptr<const MappedFile> MappedFile::open(const QString& path, QString* error) {
  auto failed = [error](int code) {
    if (error != nullptr) {
      *error = QString::fromLocal8Bit(std::strerror(code));
    }
    return std::shared_ptr<const MappedFile>();
  };
  const int file = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
  if (file < 0) {
    return failed(errno);
  }
  struct stat status {};
  if (::fstat(file, &status) != 0) {
    const int code = errno;
    ::close(file);
    return failed(code);
  }
  const auto size = static_cast<qsizetype>(status.st_size);
  void* data = nullptr;
  if (size > 0) {
    data = ::mmap(nullptr, static_cast<size_t>(size), PROT_READ, MAP_PRIVATE, file, 0);
  }
  const int code = errno;
  ::close(file);  // the mapping stays valid without the descriptor
  if (data == MAP_FAILED) {
    return failed(code);
  }
  return std::make_shared<const MappedFile>(Key(), data, data != nullptr ? size : 0);
}

MappedFile::MappedFile(Key, const void* data, qsizetype size) : data_(data), size_(size) {}

MappedFile::~MappedFile() {
  if (data_ != nullptr) {
    ::munmap(const_cast<void*>(data_), static_cast<size_t>(size_));
  }
}

QByteArray MappedFile::bytes() const {
  return QByteArray::fromRawData(static_cast<const char*>(data_), size_);
}

}  // namespace morv::toolkit
