#include "internal/hct_solver.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>

namespace morv::toolkit::detail {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Slack for the rounding noise of an exact in-gamut solution (channels 0..100).
constexpr double kGamutSlack = 1e-7;

bool inGamut(const Vec3& linear) {
  return std::all_of(linear.begin(), linear.end(),
                     [](double c) { return c >= -kGamutSlack && c <= 100.0 + kGamutSlack; });
}

// The linear sRGB colour of `inverse`'s hue and chroma whose luminance is `y`. Luminance grows
// with J at a fixed hue and chroma, roughly as J squared, so log Y against log J is nearly a
// straight line and a secant step on it lands close to the root at once. The steps are kept
// inside the bracket that the tried points set up, so a fold of the model at small J and large
// chroma can't throw the search off. `tone` (the L* of `y`) is the first guess for J. Empty when
// no J up to 1000 reaches `y` with finite channels.
std::optional<Vec3> linearAtLuminance(const Cam16Inverse& inverse, double y, double tone) {
  constexpr double kMaxLogJ = 3.0 * std::numbers::ln10;
  const double logY = std::log(y);
  double lo = -kInfinity;  // log J below the root
  double hi = kInfinity;   // log J above it
  double x = std::log(tone);
  double previousX = 0.0;
  double previousF = std::numeric_limits<double>::quiet_NaN();
  for (int i = 0; i < 64; ++i) {
    const Vec3 xyz = inverse.xyzAtLogJ(x);
    // A luminance that isn't a number counts as too high, one at or below zero as too low.
    const double f =
        xyz[1] > 0.0 ? std::log(xyz[1]) - logY : (xyz[1] <= 0.0 ? -kInfinity : kInfinity);
    if (std::abs(f) <= 1e-13) {
      const Vec3 linear = linearRgbFromXyz(xyz);
      if (!std::all_of(linear.begin(), linear.end(), [](double c) { return std::isfinite(c); })) {
        return std::nullopt;
      }
      return linear;
    }
    (f < 0.0 ? lo : hi) = x;
    if (hi - lo <= 1e-14) {
      return std::nullopt;  // a jump, not a root
    }
    double next = std::numeric_limits<double>::quiet_NaN();
    if (std::isfinite(f)) {
      next = std::isfinite(previousF) && f != previousF ? x - f * (x - previousX) / (f - previousF)
                                                        : x - f / 2.0;
    }
    if (!(next > lo && next < hi)) {
      next =
          std::isfinite(lo) && std::isfinite(hi) ? 0.5 * (lo + hi) : (f < 0.0 ? x + 1.0 : x - 1.0);
    }
    if (next > kMaxLogJ) {
      if (x >= kMaxLogJ) {
        return std::nullopt;
      }
      next = kMaxLogJ;
    }
    previousX = x;
    previousF = f;
    x = next;
  }
  return std::nullopt;
}

std::optional<Vec3> inGamutAt(double hue, double chroma, double y, double tone) {
  std::optional<Vec3> linear = linearAtLuminance(Cam16Inverse(hue, chroma), y, tone);
  if (linear && inGamut(*linear)) {
    return linear;
  }
  return std::nullopt;
}

// The colour on the surface of the sRGB cube with luminance `y` and CAM16 hue `hue`: the most
// colourful one that sRGB has there. The plane of that luminance cuts the cube in a convex
// polygon; seen from the achromatic colour of the same luminance, CAM16 hue turns steadily
// around it. So the polygon's corners, sorted by hue, give the one edge that holds the hue, and a
// root search along that straight edge finds it. Empty when the achromatic colour lies outside
// the cube (tones close to 100), where hue doesn't go round the polygon.
std::optional<Vec3> gamutBoundaryAt(double hue, double y) {
  const Vec3 centre = achromaticLinearRgb(y);
  if (!std::all_of(centre.begin(), centre.end(), [](double c) { return c > 0.0 && c < 100.0; })) {
    return std::nullopt;
  }

  struct Corner {
    Vec3 linear;
    Opponent opponent;
    double angle;
  };
  // Each of the cube's twelve edges holds two channels at 0 or 100; where the plane crosses it,
  // the third channel follows from the luminance.
  std::array<Corner, 12> corners;
  int count = 0;
  for (int free = 0; free < 3; ++free) {
    const int first = (free + 1) % 3;
    const int second = (free + 2) % 3;
    for (const double a : {0.0, 100.0}) {
      for (const double b : {0.0, 100.0}) {
        const double c =
            (y - kSrgbLuminance[first] * a - kSrgbLuminance[second] * b) / kSrgbLuminance[free];
        if (c < 0.0 || c > 100.0) {
          continue;
        }
        Vec3 linear{};
        linear[first] = a;
        linear[second] = b;
        linear[free] = c;
        const Opponent opponent = opponentFromLinearRgb(linear);
        corners[count++] = Corner{linear, opponent, std::atan2(opponent.b, opponent.a)};
      }
    }
  }
  if (count < 3) {
    return std::nullopt;
  }
  std::sort(corners.begin(), corners.begin() + count,
            [](const Corner& l, const Corner& r) { return l.angle < r.angle; });

  const double hRad = hue * std::numbers::pi / 180.0;
  const double target = hRad > std::numbers::pi ? hRad - 2.0 * std::numbers::pi : hRad;
  int upper = 0;
  while (upper < count && corners[upper].angle <= target) {
    ++upper;
  }
  upper %= count;
  const Corner& from = corners[(upper + count - 1) % count];
  const Corner& to = corners[upper];

  // Which side of the hue's direction a colour falls on: positive short of it, negative past it
  // (counter-clockwise).
  const double sinH = std::sin(hRad);
  const double cosH = std::cos(hRad);
  auto side = [&](const Opponent& o) { return o.a * sinH - o.b * cosH; };
  auto at = [&](double s) {
    Vec3 v{};
    for (int i = 0; i < 3; ++i) {
      v[i] = from.linear[i] + s * (to.linear[i] - from.linear[i]);
    }
    return v;
  };

  // Regula falsi with the Illinois halving, so both ends of the bracket close in.
  double s0 = 0.0;
  double g0 = side(from.opponent);
  double s1 = 1.0;
  double g1 = side(to.opponent);
  if (g0 <= 0.0) {
    return from.linear;
  }
  if (g1 >= 0.0) {
    return to.linear;
  }
  int lastMoved = 0;
  Vec3 point = from.linear;
  for (int i = 0; i < 100 && s1 - s0 > 1e-12; ++i) {
    const double s = (s0 * g1 - s1 * g0) / (g1 - g0);
    point = at(s);
    const double g = side(opponentFromLinearRgb(point));
    if (g > 0.0) {
      s0 = s;
      g0 = g;
      if (lastMoved > 0) {
        g1 *= 0.5;
      }
      lastMoved = 1;
    } else if (g < 0.0) {
      s1 = s;
      g1 = g;
      if (lastMoved < 0) {
        g0 *= 0.5;
      }
      lastMoved = -1;
    } else {
      break;
    }
  }
  return point;
}

// Out of reach near white: chroma from the grey axis, bisected, as the largest in-gamut one.
Vec3 largestReachableByBisection(double hue, double chroma, double y, double tone) {
  double lo = 0.0;
  double hi = chroma;
  Vec3 best{y, y, y};
  for (int i = 0; i < 60 && hi - lo > 1e-9; ++i) {
    const double mid = 0.5 * (lo + hi);
    if (std::optional<Vec3> linear = inGamutAt(hue, mid, y, tone)) {
      best = *linear;
      lo = mid;
    } else {
      hi = mid;
    }
  }
  return best;
}

}  // namespace

Vec3 solveLinear(double hue, double chroma, double tone) {
  const double y = yFromLstar(tone);
  if (std::optional<Vec3> exact = inGamutAt(hue, chroma, y, tone)) {
    return *exact;
  }
  // Out of reach: along a line of constant hue and luminance, chroma grows from the achromatic
  // colour until the line leaves the sRGB cube, so the largest reachable chroma is where that
  // hue meets the cube's surface.
  if (std::optional<Vec3> edge = gamutBoundaryAt(hue, y)) {
    return *edge;
  }
  return largestReachableByBisection(hue, chroma, y, tone);
}

}  // namespace morv::toolkit::detail
