// The Material 3 light colour scheme, generated from one seed colour by the "tonal spot" rule:
// the seed's HCT hue with fixed chromas per palette, and fixed tones per role. A value type; every
// role is an opaque sRGB colour.
#pragma once

#include <QColor>
#include <QRgb>

namespace morv::toolkit {

struct ColorScheme {
  // The light scheme of `seed` (alpha ignored). Palettes: primary at the seed's hue with chroma 36,
  // secondary 16, tertiary at hue + 60 with chroma 24, neutral 6, neutral variant 8, and the fixed
  // error palette (hue 25, chroma 84).
  static ColorScheme fromSeed(QRgb seed);

  QRgb seed = 0;

  QRgb primary = 0;
  QRgb onPrimary = 0;
  QRgb primaryContainer = 0;
  QRgb onPrimaryContainer = 0;
  QRgb inversePrimary = 0;

  QRgb secondary = 0;
  QRgb onSecondary = 0;
  QRgb secondaryContainer = 0;
  QRgb onSecondaryContainer = 0;

  QRgb tertiary = 0;
  QRgb onTertiary = 0;
  QRgb tertiaryContainer = 0;
  QRgb onTertiaryContainer = 0;

  QRgb error = 0;
  QRgb onError = 0;
  QRgb errorContainer = 0;
  QRgb onErrorContainer = 0;

  QRgb background = 0;
  QRgb onBackground = 0;
  QRgb surface = 0;
  QRgb onSurface = 0;
  QRgb surfaceVariant = 0;
  QRgb onSurfaceVariant = 0;
  QRgb surfaceTint = 0;
  QRgb surfaceDim = 0;
  QRgb surfaceBright = 0;
  QRgb surfaceContainerLowest = 0;
  QRgb surfaceContainerLow = 0;
  QRgb surfaceContainer = 0;
  QRgb surfaceContainerHigh = 0;
  QRgb surfaceContainerHighest = 0;
  QRgb inverseSurface = 0;
  QRgb inverseOnSurface = 0;

  QRgb outline = 0;
  QRgb outlineVariant = 0;
  QRgb shadow = 0;
  QRgb scrim = 0;
};

// `rgb` with the given opacity (0..1), for state layers and disabled content.
QColor withOpacity(QRgb rgb, double opacity);

}  // namespace morv::toolkit
