// The application's assets: files under one assets folder, named by their path inside it
// ("assets/fonts/NotoSansCJKjp-VF.ttf"). The folder is set once at start, before the first read.
// Process-wide state; UI thread only.
#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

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

  // load() with the file read on a worker thread (see background.h): the name is checked at the
  // call, which throws there as load() does; an unreadable file fails the task with AssetError.
  static QCoro::Task<QByteArray> loadInBackground(const QString& name);

  // The file path of the asset `name`, with the same checks and errors as load().
  static QString filePath(const QString& name);
};

}  // namespace morv::toolkit
