#include "toolkit/internal/hct_solver.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace morv::toolkit::detail {
namespace {

// Slack for the rounding noise of an exact in-gamut solution (channels 0..100).
constexpr double kGamutSlack = 1e-7;

bool inGamut(const Vec3& linear) {
  return std::all_of(linear.begin(), linear.end(),
                     [](double c) { return c >= -kGamutSlack && c <= 100.0 + kGamutSlack; });
}

// The linear sRGB colour with CAM16 `chroma` and `hue` whose luminance is `y`, found by bisecting
// the CAM16 lightness J (luminance grows with J at a fixed hue and chroma). Empty when no J
// reaches `y` with finite channels.
std::optional<Vec3> linearAtLuminance(double hue, double chroma, double y) {
  double lo = 0.0;
  double hi = 100.0;
  auto luminanceAt = [&](double j) { return xyzFromCam16(j, chroma, hue)[1]; };
  while (luminanceAt(hi) < y) {
    hi *= 2.0;
    if (hi > 1000.0) {
      return std::nullopt;
    }
  }
  for (int i = 0; i < 80 && hi - lo > 1e-12; ++i) {
    const double mid = 0.5 * (lo + hi);
    (luminanceAt(mid) < y ? lo : hi) = mid;
  }
  const Vec3 xyz = xyzFromCam16(0.5 * (lo + hi), chroma, hue);
  const Vec3 linear = linearRgbFromXyz(xyz);
  if (!std::all_of(linear.begin(), linear.end(), [](double c) { return std::isfinite(c); })) {
    return std::nullopt;
  }
  return linear;
}

std::optional<Vec3> inGamutAt(double hue, double chroma, double y) {
  std::optional<Vec3> linear = linearAtLuminance(hue, chroma, y);
  if (linear && inGamut(*linear)) {
    return linear;
  }
  return std::nullopt;
}

}  // namespace

Vec3 solveLinear(double hue, double chroma, double tone) {
  const double y = yFromLstar(tone);
  if (std::optional<Vec3> exact = inGamutAt(hue, chroma, y)) {
    return *exact;
  }
  // Out of reach: along a line of constant hue and luminance, chroma grows from the grey axis until
  // the line leaves the sRGB cube, so the largest reachable chroma is found by bisection.
  double lo = 0.0;
  double hi = chroma;
  Vec3 best{y, y, y};
  for (int i = 0; i < 60 && hi - lo > 1e-9; ++i) {
    const double mid = 0.5 * (lo + hi);
    if (std::optional<Vec3> linear = inGamutAt(hue, mid, y)) {
      best = *linear;
      lo = mid;
    } else {
      hi = mid;
    }
  }
  return best;
}

}  // namespace morv::toolkit::detail
