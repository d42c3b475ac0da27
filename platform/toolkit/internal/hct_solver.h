// Finds the linear sRGB colour for an HCT hue, chroma and tone, before rounding to 8 bits.
// Pure functions; thread-safe.
#pragma once

#include "internal/cam16.h"

namespace morv::toolkit::detail {

// The linear sRGB colour (channels 0..100) with L* `tone` and CAM16 `hue` whose chroma is
// `chroma` when sRGB reaches it there, else the largest chroma sRGB reaches (a colour on the
// surface of the sRGB cube). `hue` in [0, 360), `tone` in (0, 100), `chroma` > 0.
Vec3 solveLinear(double hue, double chroma, double tone);

}  // namespace morv::toolkit::detail
