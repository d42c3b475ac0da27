// The application's assets: files under one assets folder, named by their path inside it
// ("assets/fonts/NotoSansCJKjp-VF.ttf"). The folder is set once at start, before the first read.
// Process-wide state; UI thread only.
#pragma once

#include "toolkit/mapped_file.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <stdexcept>

namespace morv::toolkit {

class AssetError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class AssetBundle {
 public:
  // Sets the folder that asset names are resolved against.
  static void setRoot(const QString& path);
  // The folder set by setRoot; empty until then.
  static QString root();

  // Whether the asset `name` exists as a readable file.
  static bool contains(const QString& name);

  // The bytes of the asset `name`. Throws AssetError, naming the asset, when no root is set, when
  // the name is empty, absolute or leads out of the root, or when the file is missing or
  // unreadable.
  static QByteArray load(const QString& name);

  // The asset `name` mapped into memory (see mapped_file.h), with the same checks and errors as
  // load(). Does no reading of its own, so the UI thread may call it for a file of any size.
  static std::shared_ptr<const MappedFile> map(const QString& name);

  // The file path of the asset `name`, with the same checks and errors as load().
  static QString filePath(const QString& name);
};

}  // namespace morv::toolkit
