// The font families of the toolkit: Noto Sans CJK JP for text, with Noto Color Emoji behind it
// for the emoji that it lacks, and Material Icons for icons.
// The icon font comes from the asset bundle ("assets/fonts/MaterialIcons-Regular.ttf") when it is
// there, else from the system's copy; it is registered once per process. UI thread only.
#pragma once

#include <QString>
#include <QStringList>

namespace morv::toolkit {

class Fonts {
 public:
  // Registers the icon font if not done yet. Throws std::runtime_error when no copy of it loads.
  static void ensureLoaded();

  // The family name of the icon font; loads it first (see ensureLoaded).
  static QString iconFamily();
  // The family for all text.
  static QString textFamily();
  // The families for all text, in the order they are tried for a character; a family after the
  // first is loaded only when a text needs it.
  static QStringList textFamilies();
};

}  // namespace morv::toolkit
