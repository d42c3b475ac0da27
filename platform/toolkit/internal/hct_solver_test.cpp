#include "internal/hct_solver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

using namespace morv::toolkit::detail;

double hueDistance(double a, double b) {
  const double d = std::fabs(a - b);
  return std::min(d, 360.0 - d);
}

TEST(HctSolver, ReachableChromaIsMetExactly) {
  for (double hue = 0.0; hue < 360.0; hue += 45.0) {
    for (double tone : {30.0, 50.0, 70.0}) {
      const Vec3 linear = solveLinear(hue, 10.0, tone);
      const Cam16 cam = cam16FromXyz(xyzFromLinearRgb(linear));
      EXPECT_NEAR(cam.chroma, 10.0, 1e-4) << hue << " " << tone;
      EXPECT_LT(hueDistance(cam.hue, hue), 1e-4) << hue << " " << tone;
    }
  }
}

TEST(HctSolver, UnreachableChromaEndsOnTheSurfaceOfTheSrgbCube) {
  for (double hue = 0.0; hue < 360.0; hue += 15.0) {
    for (double tone : {5.0, 10.0, 40.0, 70.0, 95.0}) {
      const Vec3 linear = solveLinear(hue, 250.0, tone);
      const Vec3 xyz = xyzFromLinearRgb(linear);
      const Cam16 cam = cam16FromXyz(xyz);
      const double y = xyz[1];
      EXPECT_NEAR(lstarFromY(y), tone, 1e-6) << hue << " " << tone;
      EXPECT_LT(hueDistance(cam.hue, hue), 1e-3) << hue << " " << tone;
      EXPECT_LT(cam.chroma, 250.0);
      const double low = *std::min_element(linear.begin(), linear.end());
      const double high = *std::max_element(linear.begin(), linear.end());
      EXPECT_GT(low, -1e-6) << hue << " " << tone;
      EXPECT_LT(high, 100.0 + 1e-6) << hue << " " << tone;
      EXPECT_TRUE(low < 1e-5 || high > 100.0 - 1e-5) << "inside the cube: " << hue << " " << tone;
    }
  }
}

// Close to black at hues near cyan the CAM16 inverse folds back at large chroma, so luminance is
// not monotonic in J there; a solve must still land on the requested tone, not beside it.
TEST(HctSolver, UnreachableChromaNearBlackStaysOnTone) {
  struct Case {
    double hue;
    double chroma;
    double tone;
  };
  const Case cases[] = {
      {175.25, 260.0, 0.5}, {175.25, 260.0, 3.9}, {175.5, 260.0, 1.5},
      {177.5, 220.0, 2.5},  {177.75, 200.0, 3.5}, {177.75, 120.0, 1.0},
  };
  for (const Case& c : cases) {
    const Vec3 linear = solveLinear(c.hue, c.chroma, c.tone);
    const Vec3 xyz = xyzFromLinearRgb(linear);
    const Cam16 cam = cam16FromXyz(xyz);
    EXPECT_NEAR(lstarFromY(xyz[1]), c.tone, 1e-6) << c.hue << " " << c.chroma << " " << c.tone;
    EXPECT_LT(hueDistance(cam.hue, c.hue), 1e-3) << c.hue << " " << c.chroma << " " << c.tone;
    const double low = *std::min_element(linear.begin(), linear.end());
    EXPECT_GT(low, -1e-6) << c.hue << " " << c.chroma << " " << c.tone;
    EXPECT_LT(low, 1e-5) << "inside the cube: " << c.hue << " " << c.chroma << " " << c.tone;
  }
}

// Above about tone 98.8 even the colours of chroma 0 fall outside sRGB, and a hue is reachable
// only over a band of chroma, if at all: the answer is that band's outer end or, for a hue that
// sRGB lacks at that tone, the grey of the tone.
TEST(HctSolver, NearWhiteGivesTheEdgeOfTheHueOrGrey) {
  int edges = 0;
  for (double tone : {98.9, 99.3, 99.7}) {
    const double y = yFromLstar(tone);
    for (double hue = 0.0; hue < 360.0; hue += 20.0) {
      const Vec3 linear = solveLinear(hue, 100.0, tone);
      const Vec3 xyz = xyzFromLinearRgb(linear);
      EXPECT_NEAR(lstarFromY(xyz[1]), tone, 1e-6) << hue << " " << tone;
      const bool grey = std::all_of(linear.begin(), linear.end(),
                                    [&](double c) { return std::fabs(c - y) < 1e-9; });
      if (grey) {
        continue;
      }
      ++edges;
      EXPECT_LT(hueDistance(cam16FromXyz(xyz).hue, hue), 1e-3) << hue << " " << tone;
      const double high = *std::max_element(linear.begin(), linear.end());
      EXPECT_NEAR(high, 100.0, 1e-5) << hue << " " << tone;
    }
  }
  // Greenish to blue hues stay reachable up there.
  EXPECT_GE(edges, 12);
}

TEST(Cam16, InverseUndoesTheForwardModel) {
  const QRgb colours[] = {0xFF4B4FA8, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF,
                          0xFF808080, 0xFFFFFFF0, 0xFF010203, 0xFF00C8A0};
  for (QRgb argb : colours) {
    const Vec3 xyz = xyzFromArgb(argb);
    const Cam16 cam = cam16FromXyz(xyz);
    const Vec3 back = Cam16Inverse(cam.hue, cam.chroma).xyzAtLogJ(std::log(cam.j));
    const Vec3 viaFunction = xyzFromCam16(cam.j, cam.chroma, cam.hue);
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(back[i], xyz[i], 1e-9 * (1.0 + xyz[i])) << std::hex << argb << " " << i;
      EXPECT_NEAR(viaFunction[i], xyz[i], 1e-9 * (1.0 + xyz[i])) << std::hex << argb << " " << i;
    }
  }
}

TEST(Cam16, OpponentComponentsPointAlongTheHue) {
  const QRgb colours[] = {0xFF4B4FA8, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00, 0xFF00C8A0};
  for (QRgb argb : colours) {
    const Opponent o = opponentFromLinearRgb(linearRgbFromArgb(argb));
    double hue = std::atan2(o.b, o.a) * 180.0 / std::numbers::pi;
    hue = hue < 0 ? hue + 360.0 : hue;
    EXPECT_LT(hueDistance(hue, cam16FromXyz(xyzFromArgb(argb)).hue), 1e-9) << std::hex << argb;
  }
}

TEST(Cam16, AchromaticColoursHaveNoChroma) {
  for (double y : {0.5, 18.0, 50.0, 96.0}) {
    const Vec3 linear = achromaticLinearRgb(y);
    const Vec3 xyz = xyzFromLinearRgb(linear);
    EXPECT_NEAR(xyz[1], y, 1e-9 * y) << y;
    EXPECT_LT(cam16FromXyz(xyz).chroma, 1e-6) << y;
  }
  // Greys themselves are not: the adaptation to D65 is incomplete.
  EXPECT_GT(cam16FromXyz(xyzFromLinearRgb({50.0, 50.0, 50.0})).chroma, 1.0);
}

}  // namespace
