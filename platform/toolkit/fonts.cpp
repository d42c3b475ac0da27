#include "toolkit/fonts.h"

#include "toolkit/asset_bundle.h"

#include <QFontDatabase>
#include <QStringList>

#include <stdexcept>

namespace morv::toolkit {
namespace {

const QString kIconAsset = QStringLiteral("assets/fonts/MaterialIcons-Regular.ttf");
const QString kSystemIconFont = QStringLiteral(
    "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf");

QString loadIconFamily() {
  int id = -1;
  if (AssetBundle::contains(kIconAsset)) {
    id = QFontDatabase::addApplicationFontFromData(AssetBundle::load(kIconAsset));
  }
  if (id < 0) {
    id = QFontDatabase::addApplicationFont(kSystemIconFont);
  }
  const QStringList families = id < 0 ? QStringList{} : QFontDatabase::applicationFontFamilies(id);
  if (families.isEmpty()) {
    throw std::runtime_error(
        QStringLiteral(
            "the Material Icons font could not be loaded from the asset \"%1\" or from %2")
            .arg(kIconAsset, kSystemIconFont)
            .toStdString());
  }
  return families.front();
}

QString& iconFamilyName() {
  static QString name;
  return name;
}

}  // namespace

void Fonts::ensureLoaded() {
  if (iconFamilyName().isEmpty()) {
    iconFamilyName() = loadIconFamily();
  }
}

QString Fonts::iconFamily() {
  ensureLoaded();
  return iconFamilyName();
}

QString Fonts::textFamily() {
  return QStringLiteral("Noto Sans CJK JP");
}

QStringList Fonts::textFamilies() {
  return {textFamily(), QStringLiteral("Noto Color Emoji")};
}

}  // namespace morv::toolkit
