// CAM16 colour appearance model under the fixed viewing conditions that HCT is defined with: sRGB
// display, D65 white, an adapting field of L* 50 (about 11.7 cd/m²) and an average surround.
// Pure functions on doubles; thread-safe.
#pragma once

#include <QRgb>

#include <array>

namespace morv::toolkit::detail {

using Vec3 = std::array<double, 3>;

// Relative luminance Y of linear sRGB channels: the weights of R, G and B.
inline constexpr Vec3 kSrgbLuminance{0.2126, 0.7152, 0.0722};

// CIE XYZ of an sRGB colour (alpha ignored), Y from 0 to 100.
Vec3 xyzFromArgb(QRgb argb);
// Linear sRGB channels (0..100) of an sRGB colour.
Vec3 linearRgbFromArgb(QRgb argb);
// XYZ of linear sRGB channels (0..100).
Vec3 xyzFromLinearRgb(const Vec3& linear);
// Linear sRGB (0..100) of an XYZ colour; may fall outside 0..100 when XYZ is out of gamut.
Vec3 linearRgbFromXyz(const Vec3& xyz);
// The opaque sRGB colour of linear channels (0..100), each clamped and rounded to 8 bits.
QRgb argbFromLinearRgb(const Vec3& linear);

// CIE L* (0..100) of a relative luminance Y (0..100), and back.
double lstarFromY(double y);
double yFromLstar(double lstar);
// The opaque grey whose L* is `lstar`.
QRgb argbFromLstar(double lstar);

// Hue (degrees, 0 <= h < 360), chroma and lightness J of CAM16.
struct Cam16 {
  double hue = 0;
  double chroma = 0;
  double j = 0;
};

Cam16 cam16FromXyz(const Vec3& xyz);
// XYZ of the colour with CAM16 lightness `j`, `chroma` and `hue` (degrees). Defined for j > 0.
Vec3 xyzFromCam16(double j, double chroma, double hue);

// The CAM16 inverse at one hue and chroma, for solvers that try many lightnesses there: what
// depends only on the hue and chroma is worked out once. A value; thread-safe.
class Cam16Inverse {
 public:
  // `hue` in degrees, `chroma` >= 0.
  Cam16Inverse(double hue, double chroma);

  // XYZ of the colour with lightness J = exp(`logJ`); the same as xyzFromCam16(exp(logJ), ...).
  // Taking log J lets a solver step J by ratios, which is how luminance follows it.
  Vec3 xyzAtLogJ(double logJ) const;

 private:
  double chroma_;
  double cos_;
  double sin_;
  double p1_;
  double tScale_;
};

// The CAM16 opponent components of linear sRGB channels (0..100): `a` red-green, `b`
// yellow-blue. Their angle, atan2(b, a), is the CAM16 hue; cheaper than cam16FromXyz when only
// the hue's direction is wanted.
struct Opponent {
  double a = 0;
  double b = 0;
};
Opponent opponentFromLinearRgb(const Vec3& linear);

// The linear sRGB colour of luminance `y` whose CAM16 chroma is 0. Not the grey of that
// luminance: adaptation to the white point is incomplete, so greys keep a little chroma. These
// colours lie on a ray from black that leaves the sRGB cube a little below white.
Vec3 achromaticLinearRgb(double y);

}  // namespace morv::toolkit::detail
