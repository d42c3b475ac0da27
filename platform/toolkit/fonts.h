// The two font families of the toolkit: Noto Sans CJK JP for text and Material Icons for icons.
// The icon font comes from the asset bundle ("assets/fonts/MaterialIcons-Regular.ttf") when it is
// there, else from the system's copy; it is registered once per process. UI thread only.
#pragma once

#include <QString>

namespace morv::toolkit {

class Fonts {
 public:
  // Registers the icon font if not done yet. Throws std::runtime_error when no copy of it loads.
  static void ensureLoaded();

  // The family name of the icon font; loads it first (see ensureLoaded).
  static QString iconFamily();
  // The family for all text.
  static QString textFamily();
};

}  // namespace morv::toolkit
