// Type sizes that the screens derive from the theme's text font.
#pragma once

#include <QFont>

#include <cmath>

namespace morv {

// `font` `factor` times as large, whether its size is set in pixels or in points.
inline QFont scaledFont(QFont font, double factor) {
  if (font.pixelSize() > 0) {
    font.setPixelSize(static_cast<int>(std::lround(font.pixelSize() * factor)));
  } else {
    font.setPointSizeF(font.pointSizeF() * factor);
  }
  return font;
}

// A section heading: the text font a little larger, bold or plain.
inline QFont headingFont(const QFont& base, bool bold) {
  QFont font = scaledFont(base, 1.15);
  font.setBold(bold);
  return font;
}

}  // namespace morv
