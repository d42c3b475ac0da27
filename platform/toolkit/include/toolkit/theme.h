// Applies a colour scheme to the whole application: palette, text font and the style sheet that
// gives Qt's own widgets the Material 3 look (button variants with their hover, keyboard focus and
// pressed state layers, outlined fields, cards, chips, segments, sliders, scroll bars, snack bars,
// dialogs), and starts the keyboard focus ring. The applied scheme stays readable for controls
// that paint themselves. Process-wide; UI thread only.
#pragma once

#include "toolkit/color_scheme.h"

#include <QString>

namespace morv::toolkit {

class Theme {
 public:
  // Makes `scheme` the application's look and the one current() returns. Loads the icon font.
  static void apply(const ColorScheme& scheme);

  // The scheme last applied; before the first apply, the scheme of the toolkit's default seed.
  static const ColorScheme& current();

  // The style sheet for `scheme`.
  static QString styleSheet(const ColorScheme& scheme);
};

}  // namespace morv::toolkit
