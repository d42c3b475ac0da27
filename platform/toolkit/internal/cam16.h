// CAM16 colour appearance model under the fixed viewing conditions that HCT is defined with: sRGB
// display, D65 white, an adapting field of L* 50 (about 11.7 cd/m²) and an average surround.
// Pure functions on doubles; thread-safe.
#pragma once

#include <QRgb>

#include <array>

namespace morv::toolkit::detail {

using Vec3 = std::array<double, 3>;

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

}  // namespace morv::toolkit::detail
