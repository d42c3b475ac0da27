#include "toolkit/color_scheme.h"

#include "toolkit/hct.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using morv::toolkit::ColorScheme;
using morv::toolkit::Hct;

struct RoleCase {
  const char* name;
  QRgb ColorScheme::*role;
  QRgb expected;
};

// The published Material 3 light baseline of the seed #6750A4 under the tonal spot rule.
TEST(ColorScheme, BaselineSeedGivesTheMaterialBaselineScheme) {
  const ColorScheme s = ColorScheme::fromSeed(0xFF6750A4);
  const RoleCase cases[] = {
      {"primary", &ColorScheme::primary, 0xFF65558F},
      {"onPrimary", &ColorScheme::onPrimary, 0xFFFFFFFF},
      {"primaryContainer", &ColorScheme::primaryContainer, 0xFFE9DDFF},
      {"onPrimaryContainer", &ColorScheme::onPrimaryContainer, 0xFF201047},
      {"inversePrimary", &ColorScheme::inversePrimary, 0xFFCFBDFE},
      {"secondary", &ColorScheme::secondary, 0xFF625B71},
      {"secondaryContainer", &ColorScheme::secondaryContainer, 0xFFE8DEF8},
      {"onSecondaryContainer", &ColorScheme::onSecondaryContainer, 0xFF1E192B},
      {"tertiary", &ColorScheme::tertiary, 0xFF7E5260},
      {"tertiaryContainer", &ColorScheme::tertiaryContainer, 0xFFFFD9E3},
      {"onTertiaryContainer", &ColorScheme::onTertiaryContainer, 0xFF31101D},
      {"error", &ColorScheme::error, 0xFFBA1A1A},
      {"onError", &ColorScheme::onError, 0xFFFFFFFF},
      {"errorContainer", &ColorScheme::errorContainer, 0xFFFFDAD6},
      {"onErrorContainer", &ColorScheme::onErrorContainer, 0xFF410002},
      {"surface", &ColorScheme::surface, 0xFFFDF7FF},
      {"onSurface", &ColorScheme::onSurface, 0xFF1D1B20},
      {"surfaceVariant", &ColorScheme::surfaceVariant, 0xFFE7E0EB},
      {"onSurfaceVariant", &ColorScheme::onSurfaceVariant, 0xFF49454E},
      {"surfaceContainerLow", &ColorScheme::surfaceContainerLow, 0xFFF8F2FA},
      {"surfaceContainerHighest", &ColorScheme::surfaceContainerHighest, 0xFFE6E0E9},
      {"inverseSurface", &ColorScheme::inverseSurface, 0xFF322F35},
      {"inverseOnSurface", &ColorScheme::inverseOnSurface, 0xFFF5EFF7},
      {"outline", &ColorScheme::outline, 0xFF7A757F},
      {"outlineVariant", &ColorScheme::outlineVariant, 0xFFCAC4CF},
      {"shadow", &ColorScheme::shadow, 0xFF000000},
      {"scrim", &ColorScheme::scrim, 0xFF000000},
  };
  for (const RoleCase& c : cases) {
    EXPECT_EQ(s.*c.role, c.expected) << c.name << ": " << std::hex << s.*c.role;
  }
}

struct ToneCase {
  const char* name;
  QRgb ColorScheme::*role;
  double tone;
  double hueOffset;  // from the seed's hue
  double chroma;
};

TEST(ColorScheme, RolesHaveTheirPaletteHueChromaAndTone) {
  constexpr QRgb kSeed = 0xFF4B4FA8;
  const double seedHue = Hct::fromArgb(kSeed).hue();
  const ColorScheme s = ColorScheme::fromSeed(kSeed);
  const ToneCase cases[] = {
      {"primary", &ColorScheme::primary, 40, 0, 36},
      {"primaryContainer", &ColorScheme::primaryContainer, 90, 0, 36},
      {"onPrimaryContainer", &ColorScheme::onPrimaryContainer, 10, 0, 36},
      {"inversePrimary", &ColorScheme::inversePrimary, 80, 0, 36},
      {"secondary", &ColorScheme::secondary, 40, 0, 16},
      {"secondaryContainer", &ColorScheme::secondaryContainer, 90, 0, 16},
      {"tertiary", &ColorScheme::tertiary, 40, 60, 24},
      {"tertiaryContainer", &ColorScheme::tertiaryContainer, 90, 60, 24},
      {"surface", &ColorScheme::surface, 98, 0, 6},
      {"onSurface", &ColorScheme::onSurface, 10, 0, 6},
      {"surfaceContainer", &ColorScheme::surfaceContainer, 94, 0, 6},
      {"surfaceDim", &ColorScheme::surfaceDim, 87, 0, 6},
      {"inverseSurface", &ColorScheme::inverseSurface, 20, 0, 6},
      {"surfaceVariant", &ColorScheme::surfaceVariant, 90, 0, 8},
      {"onSurfaceVariant", &ColorScheme::onSurfaceVariant, 30, 0, 8},
      {"outline", &ColorScheme::outline, 50, 0, 8},
      {"outlineVariant", &ColorScheme::outlineVariant, 80, 0, 8},
  };
  for (const ToneCase& c : cases) {
    const Hct hct = Hct::fromArgb(s.*c.role);
    const double hue = std::fmod(seedHue + c.hueOffset, 360.0);
    EXPECT_NEAR(hct.tone(), c.tone, 0.5) << c.name;
    // Eight-bit rounding moves the hue most where chroma is low.
    double hueError = std::fabs(hct.hue() - hue);
    hueError = std::min(hueError, 360.0 - hueError);
    EXPECT_LT(hueError, 1.0 + 50.0 / hct.chroma()) << c.name;
    // The palette's chroma, or less where sRGB can't reach it at that tone.
    const double reachable = Hct::fromArgb(Hct::solve(hue, 200.0, c.tone)).chroma();
    EXPECT_LE(hct.chroma(), c.chroma + 1.5) << c.name;
    EXPECT_GE(hct.chroma(), std::min(c.chroma, reachable) - 1.5) << c.name;
  }
  EXPECT_EQ(s.onPrimary, 0xFFFFFFFFu);
  EXPECT_EQ(s.surfaceContainerLowest, 0xFFFFFFFFu);
  EXPECT_EQ(s.background, s.surface);
  EXPECT_EQ(s.surfaceTint, s.primary);
  EXPECT_EQ(s.error, 0xFFBA1A1Au);
}

TEST(ColorScheme, SeedAlphaIsIgnored) {
  const ColorScheme opaque = ColorScheme::fromSeed(0xFF4B4FA8);
  const ColorScheme translucent = ColorScheme::fromSeed(0x204B4FA8);
  EXPECT_EQ(opaque.primary, translucent.primary);
  EXPECT_EQ(translucent.seed, 0xFF4B4FA8u);
}

}  // namespace
