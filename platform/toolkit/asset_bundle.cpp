#include "toolkit/asset_bundle.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace morv::toolkit {
namespace {

QString& rootPath() {
  static QString path;
  return path;
}

[[noreturn]] void fail(const QString& name, const QString& why) {
  throw AssetError(QStringLiteral("asset \"%1\": %2").arg(name, why).toStdString());
}

QString resolve(const QString& name) {
  if (rootPath().isEmpty()) {
    fail(name, QStringLiteral("no asset folder has been set"));
  }
  if (name.isEmpty() || QDir::isAbsolutePath(name)) {
    fail(name, QStringLiteral("not a relative asset name"));
  }
  const QString cleaned = QDir::cleanPath(name);
  if (cleaned == QStringLiteral("..") || cleaned.startsWith(QStringLiteral("../"))) {
    fail(name, QStringLiteral("leads out of the asset folder"));
  }
  return QDir(rootPath()).filePath(cleaned);
}

}  // namespace

void AssetBundle::setRoot(const QString& path) {
  rootPath() = path;
}

QString AssetBundle::root() {
  return rootPath();
}

bool AssetBundle::contains(const QString& name) {
  try {
    const QFileInfo info(resolve(name));
    return info.isFile() && info.isReadable();
  } catch (const AssetError&) {
    return false;
  }
}

QString AssetBundle::filePath(const QString& name) {
  const QString path = resolve(name);
  if (!QFileInfo(path).isFile()) {
    fail(name, QStringLiteral("not found in %1").arg(rootPath()));
  }
  return path;
}

QByteArray AssetBundle::load(const QString& name) {
  QFile file(filePath(name));
  if (!file.open(QIODevice::ReadOnly)) {
    fail(name, QStringLiteral("cannot be read: %1").arg(file.errorString()));
  }
  return file.readAll();
}

std::shared_ptr<const MappedFile> AssetBundle::map(const QString& name) {
  QString error;
  std::shared_ptr<const MappedFile> file = MappedFile::open(filePath(name), &error);
  if (!file) {
    fail(name, QStringLiteral("cannot be read: %1").arg(error));
  }
  return file;
}

}  // namespace morv::toolkit
