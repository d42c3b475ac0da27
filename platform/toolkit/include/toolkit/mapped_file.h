// A file mapped into memory, read only as its pages are touched: a large file (a font) costs
// nothing until it is used, and then only the parts that are. Its bytes are valid for as long as
// the object lives. Immutable after construction: any thread may read it and destroy it. The
// system's part is files::native::MappedView.
#pragma once

#include "files/native_files.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace morv::toolkit {

class MappedFile {
  struct Key {
    explicit Key() = default;
  };

 public:
  // The file at `path`, mapped; null, with the system's reason in `error` when given, when it
  // can't be opened or mapped. Does no reading of its own.
  static std::shared_ptr<const MappedFile> open(const QString& path, QString* error = nullptr);

  // Made by open() only; takes over the mapping.
  MappedFile(Key, files::native::MappedView view);
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  // The file's bytes, without a copy.
  QByteArray bytes() const;

 private:
  files::native::MappedView view_;
};

}  // namespace morv::toolkit
