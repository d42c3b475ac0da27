#include "toolkit/color_scheme.h"

#include "toolkit/hct.h"
#include "toolkit/tonal_palette.h"

#include <cmath>

namespace morv::toolkit {

ColorScheme ColorScheme::fromSeed(QRgb seed) {
  const double hue = Hct::fromArgb(seed).hue();
  const TonalPalette primary(hue, 36.0);
  const TonalPalette secondary(hue, 16.0);
  const TonalPalette tertiary(std::fmod(hue + 60.0, 360.0), 24.0);
  const TonalPalette neutral(hue, 6.0);
  const TonalPalette neutralVariant(hue, 8.0);
  const TonalPalette error(25.0, 84.0);

  ColorScheme s;
  s.seed = seed | 0xFF000000u;

  s.primary = primary.tone(40);
  s.onPrimary = primary.tone(100);
  s.primaryContainer = primary.tone(90);
  s.onPrimaryContainer = primary.tone(10);
  s.inversePrimary = primary.tone(80);

  s.secondary = secondary.tone(40);
  s.onSecondary = secondary.tone(100);
  s.secondaryContainer = secondary.tone(90);
  s.onSecondaryContainer = secondary.tone(10);

  s.tertiary = tertiary.tone(40);
  s.onTertiary = tertiary.tone(100);
  s.tertiaryContainer = tertiary.tone(90);
  s.onTertiaryContainer = tertiary.tone(10);

  s.error = error.tone(40);
  s.onError = error.tone(100);
  s.errorContainer = error.tone(90);
  s.onErrorContainer = error.tone(10);

  s.surface = neutral.tone(98);
  s.onSurface = neutral.tone(10);
  s.background = s.surface;
  s.onBackground = s.onSurface;
  s.surfaceVariant = neutralVariant.tone(90);
  s.onSurfaceVariant = neutralVariant.tone(30);
  s.surfaceTint = s.primary;
  s.surfaceDim = neutral.tone(87);
  s.surfaceBright = neutral.tone(98);
  s.surfaceContainerLowest = neutral.tone(100);
  s.surfaceContainerLow = neutral.tone(96);
  s.surfaceContainer = neutral.tone(94);
  s.surfaceContainerHigh = neutral.tone(92);
  s.surfaceContainerHighest = neutral.tone(90);
  s.inverseSurface = neutral.tone(20);
  s.inverseOnSurface = neutral.tone(95);

  s.outline = neutralVariant.tone(50);
  s.outlineVariant = neutralVariant.tone(80);
  s.shadow = neutral.tone(0);
  s.scrim = neutral.tone(0);
  return s;
}

QColor withOpacity(QRgb rgb, double opacity) {
  QColor c = QColor::fromRgb(rgb);
  c.setAlphaF(static_cast<float>(opacity));
  return c;
}

}  // namespace morv::toolkit
