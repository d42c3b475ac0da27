#include "toolkit/icons.h"

#include "toolkit/fonts.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QImage>
#include <QPixmap>

namespace {

using namespace morv::toolkit;

TEST(Icons, EveryIconIsAGlyphOfTheIconFont) {
  EXPECT_EQ(Fonts::iconFamily(), QStringLiteral("Material Icons"));
  const QFontMetrics metrics(iconFont(24));
  for (Icon icon : allIcons()) {
    EXPECT_TRUE(metrics.inFontUcs4(static_cast<uint>(icon))) << std::hex << static_cast<uint>(icon);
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

}  // namespace
