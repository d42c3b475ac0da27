// The font families of the toolkit: Noto Sans CJK JP for text, with Noto Color Emoji behind it
// for the emoji that it lacks, and Material Icons for icons.
// The icon font comes from the asset bundle ("assets/fonts/MaterialIcons-Regular.ttf") when it is
// there, else from the system's copy. It is read once per process and drawn straight from those
// bytes, never looked up by family name: a system may hold other copies of the family (the
// Debian package also installs a WOFF2 one, which Qt would pick and decompress). UI thread only.
#pragma once

#include <QRawFont>
#include <QString>
#include <QStringList>

namespace morv::toolkit {

class Fonts {
 public:
  // Reads the icon font if not done yet. Throws std::runtime_error when no copy of it loads.
  static void ensureLoaded();

  // The icon font at `pixelSize`; loads it first (see ensureLoaded).
  static QRawFont iconFont(qreal pixelSize);
  // The family for all text.
  static QString textFamily();
  // The families for all text, in the order they are tried for a character; a family after the
  // first is loaded only when a text needs it.
  static QStringList textFamilies();
};

}  // namespace morv::toolkit
