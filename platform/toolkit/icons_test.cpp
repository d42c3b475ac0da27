#include "toolkit/icons.h"

#include "toolkit/fonts.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <QPixmap>

#include <algorithm>

namespace {

using namespace morv::toolkit;

TEST(Icons, EveryIconIsAGlyphOfTheIconFont) {
  const QRawFont font = Fonts::iconFont(24);
  EXPECT_EQ(font.familyName(), QStringLiteral("Material Icons"));
  for (Icon icon : allIcons()) {
    EXPECT_TRUE(font.supportsCharacter(static_cast<uint>(icon)))
        << std::hex << static_cast<uint>(icon);
  }
}

TEST(Icons, IconPaintsItsGlyphInTheGivenColour) {
  const QImage image = makeIcon(Icon::Save, QColor(Qt::red))
                           .pixmap(QSize(24, 24))
                           .toImage()
                           .convertToFormat(QImage::Format_ARGB32);
  int red = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QRgb px = image.pixel(x, y);
      if (qAlpha(px) == 255) {
        EXPECT_EQ(px, 0xFFFF0000u);
        ++red;
      }
    }
  }
  EXPECT_GT(red, 50);
  EXPECT_TRUE(makeIcon(Icon::None, Qt::red).isNull());
}

// The icons were once drawn as text in the icon font's family; drawing them from the font's bytes
// must not move a pixel.
TEST(Icons, PaintsTheSamePixelsAsTextInTheIconFont) {
  QFile file(QStringLiteral(
      "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const int id = QFontDatabase::addApplicationFontFromData(file.readAll());
  ASSERT_GE(id, 0);
  const QString family = QFontDatabase::applicationFontFamilies(id).value(0);
  auto blank = [] {
    QImage image(48, 48, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
  };
  struct Case {
    Icon icon;
    QRectF rect;
  };
  const Case cases[] = {
      {Icon::Check, QRectF(0, 0, 18, 18)},
      {Icon::Storefront, QRectF(3.5, 2.25, 18, 18)},
      {Icon::ChevronRight, QRectF(8, 8, 24, 24)},
      {Icon::Print, QRectF(1, 5, 30, 24)},
  };
  for (const Case& c : cases) {
    QImage asText = blank();
    {
      QFont font(family);
      font.setPixelSize(static_cast<int>(std::min(c.rect.width(), c.rect.height())));
      font.setStyleStrategy(QFont::NoFontMerging);
      QPainter painter(&asText);
      painter.setRenderHint(QPainter::TextAntialiasing);
      painter.setPen(Qt::black);
      painter.setFont(font);
      const char32_t codePoint = static_cast<char32_t>(c.icon);
      painter.drawText(c.rect, Qt::AlignCenter, QString::fromUcs4(&codePoint, 1));
    }
    QImage painted = blank();
    {
      QPainter painter(&painted);
      paintIcon(painter, c.rect, c.icon, Qt::black);
    }
    EXPECT_EQ(painted, asText) << std::hex << static_cast<uint>(c.icon);
    EXPECT_NE(painted, blank()) << std::hex << static_cast<uint>(c.icon);
  }
  QFontDatabase::removeApplicationFont(id);
}

}  // namespace
