#include "toolkit/internal/hct_solver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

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

}  // namespace
