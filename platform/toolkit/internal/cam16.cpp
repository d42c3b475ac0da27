#include "internal/cam16.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace morv::toolkit::detail {
namespace {

using Mat3 = std::array<Vec3, 3>;

// sRGB primaries with the D65 white, linear channels scaled to 0..100.
constexpr Mat3 kSrgbToXyz{{
    {0.41233895, 0.35762064, 0.18051042},
    kSrgbLuminance,
    {0.01932141, 0.11916382, 0.95034478},
}};

// The CAT16 chromatic adaptation matrix.
constexpr Mat3 kCat16{{
    {0.401288, 0.650173, -0.051461},
    {-0.250268, 1.204414, 0.045854},
    {-0.002079, 0.048952, 0.953127},
}};

constexpr Vec3 kWhiteD65{95.047, 100.0, 108.883};

Vec3 multiply(const Mat3& m, const Vec3& v) {
  return {m[0][0] * v[0] + m[0][1] * v[1] + m[0][2] * v[2],
          m[1][0] * v[0] + m[1][1] * v[1] + m[1][2] * v[2],
          m[2][0] * v[0] + m[2][1] * v[1] + m[2][2] * v[2]};
}

Mat3 multiply(const Mat3& m, const Mat3& n) {
  Mat3 product{};
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) {
      product[row][col] = m[row][0] * n[0][col] + m[row][1] * n[1][col] + m[row][2] * n[2][col];
    }
  }
  return product;
}

Mat3 inverse(const Mat3& m) {
  const double a = m[0][0], b = m[0][1], c = m[0][2];
  const double d = m[1][0], e = m[1][1], f = m[1][2];
  const double g = m[2][0], h = m[2][1], i = m[2][2];
  const double det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
  return Mat3{{
      {(e * i - f * h) / det, (c * h - b * i) / det, (b * f - c * e) / det},
      {(f * g - d * i) / det, (a * i - c * g) / det, (c * d - a * f) / det},
      {(d * h - e * g) / det, (b * g - a * h) / det, (a * e - b * d) / det},
  }};
}

const Mat3& xyzToSrgb() {
  static const Mat3 m = inverse(kSrgbToXyz);
  return m;
}

const Mat3& cat16Inverse() {
  static const Mat3 m = inverse(kCat16);
  return m;
}

double signum(double v) {
  return v < 0 ? -1.0 : (v > 0 ? 1.0 : 0.0);
}

double sanitizeDegrees(double degrees) {
  double d = std::fmod(degrees, 360.0);
  return d < 0 ? d + 360.0 : d;
}

double linearized(int channel) {
  const double normalized = channel / 255.0;
  if (normalized <= 0.040449936) {
    return normalized / 12.92 * 100.0;
  }
  return std::pow((normalized + 0.055) / 1.055, 2.4) * 100.0;
}

int delinearized(double linear) {
  const double normalized = linear / 100.0;
  const double encoded = normalized <= 0.0031308 ? normalized * 12.92
                                                 : 1.055 * std::pow(normalized, 1.0 / 2.4) - 0.055;
  return std::clamp(static_cast<int>(std::lround(encoded * 255.0)), 0, 255);
}

// The constants that the viewing conditions fix once.
struct ViewingConditions {
  double n = 0, aw = 0, nbb = 0, ncb = 0, c = 0, nc = 0, fl = 0, flRoot = 0, z = 0;
  Vec3 rgbD{};
  // Derived from the above for the hot paths: the factor between the colourfulness term t and
  // alpha, linear sRGB to the cone responses times fl * rgbD / 100 (the input of the
  // compression), and back from the uncompressed cone response to the unadapted one.
  double alphaScale = 0;
  Mat3 linearToScaledCone{};
  Vec3 coneScale{};
  // The linear sRGB colour of chroma 0 per unit of luminance.
  Vec3 achromatic{};

  ViewingConditions() {
    const double adaptingLuminance = 200.0 / std::numbers::pi * yFromLstar(50.0) / 100.0;
    const double backgroundLstar = 50.0;
    const double surround = 2.0;  // average
    const Vec3 rgbW = multiply(kCat16, kWhiteD65);
    const double f = 0.8 + surround / 10.0;
    c = f >= 0.9 ? std::lerp(0.59, 0.69, (f - 0.9) * 10.0)
                 : std::lerp(0.525, 0.59, (f - 0.8) * 10.0);
    nc = f;
    double d = f * (1.0 - (1.0 / 3.6) * std::exp((-adaptingLuminance - 42.0) / 92.0));
    d = std::clamp(d, 0.0, 1.0);
    for (int i = 0; i < 3; ++i) {
      rgbD[i] = d * (100.0 / rgbW[i]) + 1.0 - d;
    }
    const double k = 1.0 / (5.0 * adaptingLuminance + 1.0);
    const double k4 = k * k * k * k;
    const double k4F = 1.0 - k4;
    fl = k4 * adaptingLuminance + 0.1 * k4F * k4F * std::cbrt(5.0 * adaptingLuminance);
    flRoot = std::pow(fl, 0.25);
    n = yFromLstar(backgroundLstar) / kWhiteD65[1];
    z = 1.48 + std::sqrt(n);
    nbb = 0.725 / std::pow(n, 0.2);
    ncb = nbb;
    Vec3 rgbA{};
    for (int i = 0; i < 3; ++i) {
      const double factor = std::pow(fl * rgbD[i] * rgbW[i] / 100.0, 0.42);
      rgbA[i] = 400.0 * factor / (factor + 27.13);
    }
    aw = (2.0 * rgbA[0] + rgbA[1] + 0.05 * rgbA[2]) * nbb;

    alphaScale = std::pow(1.64 - std::pow(0.29, n), 0.73);
    linearToScaledCone = multiply(kCat16, kSrgbToXyz);
    for (int i = 0; i < 3; ++i) {
      for (double& v : linearToScaledCone[i]) {
        v *= fl * rgbD[i] / 100.0;
      }
      coneScale[i] = 100.0 / fl / rgbD[i];
    }
    // Chroma 0 means equal adapted responses, so cone responses inversely proportional to D.
    const Vec3 xyz = multiply(cat16Inverse(), Vec3{1.0 / rgbD[0], 1.0 / rgbD[1], 1.0 / rgbD[2]});
    achromatic = multiply(xyzToSrgb(), xyz);
    for (double& v : achromatic) {
      v /= xyz[1];
    }
  }
};

const ViewingConditions& viewing() {
  static const ViewingConditions conditions;
  return conditions;
}

// The compressed (post-adaptation) cone response of `scaled` = fl * D * cone / 100.
double adaptedResponse(double scaled) {
  const double af = std::pow(std::abs(scaled), 0.42);
  return signum(scaled) * 400.0 * af / (af + 27.13);
}

}  // namespace

Vec3 linearRgbFromArgb(QRgb argb) {
  return {linearized(qRed(argb)), linearized(qGreen(argb)), linearized(qBlue(argb))};
}

Vec3 xyzFromLinearRgb(const Vec3& linear) {
  return multiply(kSrgbToXyz, linear);
}

Vec3 xyzFromArgb(QRgb argb) {
  return xyzFromLinearRgb(linearRgbFromArgb(argb));
}

Vec3 linearRgbFromXyz(const Vec3& xyz) {
  return multiply(xyzToSrgb(), xyz);
}

QRgb argbFromLinearRgb(const Vec3& linear) {
  return qRgb(delinearized(linear[0]), delinearized(linear[1]), delinearized(linear[2]));
}

double lstarFromY(double y) {
  const double t = y / 100.0;
  constexpr double kEpsilon = 216.0 / 24389.0;
  constexpr double kKappa = 24389.0 / 27.0;
  const double f = t > kEpsilon ? std::cbrt(t) : (kKappa * t + 16.0) / 116.0;
  return 116.0 * f - 16.0;
}

double yFromLstar(double lstar) {
  const double ft = (lstar + 16.0) / 116.0;
  const double ft3 = ft * ft * ft;
  constexpr double kEpsilon = 216.0 / 24389.0;
  constexpr double kKappa = 24389.0 / 27.0;
  const double t = ft3 > kEpsilon ? ft3 : (116.0 * ft - 16.0) / kKappa;
  return t * 100.0;
}

QRgb argbFromLstar(double lstar) {
  const double y = yFromLstar(lstar);
  return argbFromLinearRgb({y, y, y});
}

Cam16 cam16FromXyz(const Vec3& xyz) {
  const ViewingConditions& vc = viewing();
  const Vec3 cone = multiply(kCat16, xyz);
  Vec3 adapted{};
  for (int i = 0; i < 3; ++i) {
    adapted[i] = adaptedResponse(vc.fl * vc.rgbD[i] * cone[i] / 100.0);
  }
  const auto [rA, gA, bA] = adapted;
  const double a = (11.0 * rA - 12.0 * gA + bA) / 11.0;
  const double b = (rA + gA - 2.0 * bA) / 9.0;
  const double u = (20.0 * rA + 20.0 * gA + 21.0 * bA) / 20.0;
  const double p2 = (40.0 * rA + 20.0 * gA + bA) / 20.0;
  const double hue = sanitizeDegrees(std::atan2(b, a) * 180.0 / std::numbers::pi);
  const double ac = p2 * vc.nbb;
  const double j = 100.0 * std::pow(ac / vc.aw, vc.c * vc.z);
  const double huePrime = hue < 20.14 ? hue + 360.0 : hue;
  const double eHue = 0.25 * (std::cos(huePrime * std::numbers::pi / 180.0 + 2.0) + 3.8);
  const double p1 = 50000.0 / 13.0 * eHue * vc.nc * vc.ncb;
  const double t = p1 * std::hypot(a, b) / (u + 0.305);
  const double alpha = std::pow(t, 0.9) * std::pow(1.64 - std::pow(0.29, vc.n), 0.73);
  return Cam16{hue, alpha * std::sqrt(j / 100.0), j};
}

Vec3 xyzFromCam16(double j, double chroma, double hue) {
  return Cam16Inverse(hue, chroma).xyzAtLogJ(std::log(j));
}

Cam16Inverse::Cam16Inverse(double hue, double chroma) : chroma_(chroma) {
  const ViewingConditions& vc = viewing();
  const double hRad = hue * std::numbers::pi / 180.0;
  cos_ = std::cos(hRad);
  sin_ = std::sin(hRad);
  const double eHue = 0.25 * (std::cos(hRad + 2.0) + 3.8);
  p1_ = eHue * (50000.0 / 13.0) * vc.nc * vc.ncb;
  // t = (alpha / alphaScale)^(1 / 0.9) with alpha = chroma / sqrt(J / 100): the chroma's factor.
  tScale_ = std::pow(chroma / vc.alphaScale, 1.0 / 0.9);
}

Vec3 Cam16Inverse::xyzAtLogJ(double logJ) const {
  const ViewingConditions& vc = viewing();
  const double logRelative = logJ - 2.0 * std::numbers::ln10;  // log(J / 100)
  const bool achromatic = chroma_ == 0.0 || logJ == -std::numeric_limits<double>::infinity();
  const double t = achromatic ? 0.0 : tScale_ * std::exp(logRelative * (-0.5 / 0.9));
  const double ac = vc.aw * std::exp(logRelative / (vc.c * vc.z));
  const double p2 = ac / vc.nbb;
  const double gamma = 23.0 * (p2 + 0.305) * t / (23.0 * p1_ + 11.0 * t * cos_ + 108.0 * t * sin_);
  const double a = gamma * cos_;
  const double b = gamma * sin_;
  const Vec3 adapted{(460.0 * p2 + 451.0 * a + 288.0 * b) / 1403.0,
                     (460.0 * p2 - 891.0 * a - 261.0 * b) / 1403.0,
                     (460.0 * p2 - 220.0 * a - 6300.0 * b) / 1403.0};
  Vec3 cone{};
  for (int i = 0; i < 3; ++i) {
    const double magnitude = std::abs(adapted[i]);
    const double base = std::max(0.0, 27.13 * magnitude / (400.0 - magnitude));
    cone[i] = signum(adapted[i]) * vc.coneScale[i] * std::pow(base, 1.0 / 0.42);
  }
  return multiply(cat16Inverse(), cone);
}

Opponent opponentFromLinearRgb(const Vec3& linear) {
  const Vec3 scaled = multiply(viewing().linearToScaledCone, linear);
  const double rA = adaptedResponse(scaled[0]);
  const double gA = adaptedResponse(scaled[1]);
  const double bA = adaptedResponse(scaled[2]);
  return Opponent{(11.0 * rA - 12.0 * gA + bA) / 11.0, (rA + gA - 2.0 * bA) / 9.0};
}

Vec3 achromaticLinearRgb(double y) {
  const Vec3& unit = viewing().achromatic;
  return {unit[0] * y, unit[1] * y, unit[2] * y};
}

}  // namespace morv::toolkit::detail
