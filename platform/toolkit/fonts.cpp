#include "toolkit/fonts.h"

#include "toolkit/asset_bundle.h"
#include "toolkit/mapped_file.h"

#include <QCoreApplication>
#include <QFontDatabase>

#include <stdexcept>

namespace morv::toolkit {
namespace {

const QString kIconAsset = QStringLiteral("assets/fonts/MaterialIcons-Regular.ttf");
const QString kSystemIconFont = QStringLiteral(
    "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf");

// The icon font's file stays mapped for as long as the font is in use: FreeType reads only the
// few pages it needs, where a copy would touch all of them.
std::shared_ptr<const MappedFile>& iconFile() {
  static std::shared_ptr<const MappedFile> file;
  return file;
}

QRawFont loadFrom(const QString& path) {
  QRawFont font;
  iconFile() = MappedFile::open(path);
  if (iconFile()) {
    font.loadFromData(iconFile()->bytes(), 24, QFont::PreferDefaultHinting);
  }
  return font;
}

QRawFont loadIconFont() {
  QRawFont font;
  if (AssetBundle::contains(kIconAsset)) {
    font = loadFrom(AssetBundle::filePath(kIconAsset));
  }
  if (!font.isValid()) {
    font = loadFrom(kSystemIconFont);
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
    // The font database first: the raw font needs fontconfig set up, and Qt does that once, under
    // its lock, where another thread may be doing it already.
    QFontDatabase::families();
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

QStringList Fonts::textFamilies() {
  return {textFamily(), QStringLiteral("Noto Color Emoji")};
}

}  // namespace morv::toolkit
