#include "toolkit/fonts.h"

#include "toolkit/asset_bundle.h"

#include <QCoreApplication>
#include <QFile>

#include <stdexcept>

namespace morv::toolkit {
namespace {

const QString kIconAsset = QStringLiteral("assets/fonts/MaterialIcons-Regular.ttf");
const QString kSystemIconFont = QStringLiteral(
    "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf");

QRawFont loadIconFont() {
  QRawFont font;
  if (AssetBundle::contains(kIconAsset)) {
    font.loadFromData(AssetBundle::load(kIconAsset), 24, QFont::PreferDefaultHinting);
  }
  if (!font.isValid()) {
    QFile system(kSystemIconFont);
    if (system.open(QIODevice::ReadOnly)) {
      font.loadFromData(system.readAll(), 24, QFont::PreferDefaultHinting);
    }
  }
  if (!font.isValid()) {
    throw std::runtime_error(
        QStringLiteral(
            "the Material Icons font could not be loaded from the asset \"%1\" or from %2")
            .arg(kIconAsset, kSystemIconFont)
            .toStdString());
  }
  return font;
}

QRawFont& loadedIconFont() {
  static QRawFont font;
  return font;
}

// A font engine must go while the application still exists, not with the other statics.
void releaseIconFont() {
  loadedIconFont() = QRawFont();
}

}  // namespace

void Fonts::ensureLoaded() {
  if (!loadedIconFont().isValid()) {
    loadedIconFont() = loadIconFont();
    qAddPostRoutine(&releaseIconFont);
  }
}

QRawFont Fonts::iconFont(qreal pixelSize) {
  ensureLoaded();
  QRawFont font = loadedIconFont();
  font.setPixelSize(pixelSize);
  return font;
}

QString Fonts::textFamily() {
  return QStringLiteral("Noto Sans CJK JP");
}

}  // namespace morv::toolkit
