#include "toolkit/hct.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using morv::toolkit::Hct;

struct HctReference {
  QRgb argb;
  double hue;
  double chroma;
  double tone;
};

TEST(Hct, PrimaryColoursMatchReferenceValues) {
  const HctReference cases[] = {
      {0xFFFF0000, 27.41, 113.36, 53.24},
      {0xFF00FF00, 142.14, 108.41, 87.74},
      {0xFF0000FF, 282.79, 87.23, 32.30},
  };
  for (const HctReference& c : cases) {
    const Hct hct = Hct::fromArgb(c.argb);
    EXPECT_NEAR(hct.hue(), c.hue, 0.01) << std::hex << c.argb;
    EXPECT_NEAR(hct.chroma(), c.chroma, 0.01) << std::hex << c.argb;
    EXPECT_NEAR(hct.tone(), c.tone, 0.01) << std::hex << c.argb;
  }
}

TEST(Hct, WhiteAndBlackAreTheEndsOfTheToneScale) {
  EXPECT_NEAR(Hct::fromArgb(0xFFFFFFFF).tone(), 100.0, 1e-6);
  EXPECT_NEAR(Hct::fromArgb(0xFF000000).tone(), 0.0, 1e-6);
  EXPECT_NEAR(Hct::fromArgb(0xFF000000).chroma(), 0.0, 1e-6);
  EXPECT_EQ(Hct::solve(120.0, 50.0, 100.0), 0xFFFFFFFFu);
  EXPECT_EQ(Hct::solve(120.0, 50.0, 0.0), 0xFF000000u);
}

TEST(Hct, EverySrgbColourSolvesBackToItself) {
  int mismatches = 0;
  for (int r = 0; r <= 255; r += 5) {
    for (int g = 0; g <= 255; g += 5) {
      for (int b = 0; b <= 255; b += 5) {
        const QRgb argb = qRgb(r, g, b);
        const Hct hct = Hct::fromArgb(argb);
        const QRgb solved = Hct::solve(hct.hue(), hct.chroma(), hct.tone());
        if (solved != argb && ++mismatches <= 5) {
          ADD_FAILURE() << std::hex << argb << " came back as " << solved;
        }
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
}

TEST(Hct, UnreachableChromaStaysOnToneAtTheEdgeOfSrgb) {
  for (double hue = 0.0; hue < 360.0; hue += 30.0) {
    for (double tone : {10.0, 40.0, 70.0, 95.0}) {
      const QRgb solved = Hct::solve(hue, 200.0, tone);
      EXPECT_NEAR(Hct::fromArgb(solved).tone(), tone, 0.5) << "hue " << hue << " tone " << tone;
      const bool onEdge = qRed(solved) == 0 || qGreen(solved) == 0 || qBlue(solved) == 0 ||
                          qRed(solved) == 255 || qGreen(solved) == 255 || qBlue(solved) == 255;
      EXPECT_TRUE(onEdge) << std::hex << solved;
    }
  }
}

TEST(Hct, ZeroChromaGivesGreyOfTheTone) {
  for (double tone : {5.0, 25.0, 50.0, 75.0, 99.0}) {
    const QRgb grey = Hct::solve(200.0, 0.0, tone);
    EXPECT_EQ(qRed(grey), qGreen(grey)) << tone;
    EXPECT_EQ(qGreen(grey), qBlue(grey)) << tone;
    EXPECT_NEAR(Hct::fromArgb(grey).tone(), tone, 0.5) << tone;
  }
}

TEST(Hct, HueIsTakenModulo360) {
  EXPECT_EQ(Hct::solve(-90.0, 30.0, 50.0), Hct::solve(270.0, 30.0, 50.0));
  EXPECT_EQ(Hct::solve(400.0, 30.0, 50.0), Hct::solve(40.0, 30.0, 50.0));
}

}  // namespace
