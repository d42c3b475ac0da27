// HCT: hue and chroma of CAM16 with the tone (L*) of CIE L*a*b*, the colour space that Material 3
// builds its tonal palettes in. Values, no ownership; usable from any thread.
#pragma once

#include <QRgb>

namespace morv::toolkit {

class Hct {
 public:
  // The HCT of an sRGB colour (alpha ignored).
  static Hct fromArgb(QRgb argb);

  // The sRGB colour that has `tone` and `hue` and is as close to `chroma` as sRGB allows: the
  // requested chroma when it is reachable at that hue and tone, else the largest reachable one.
  // Hue is in degrees (any value, taken modulo 360); tone is clamped to 0..100. Chroma 0, or a tone
  // of 0 or 100, gives a grey.
  static QRgb solve(double hue, double chroma, double tone);

  double hue() const { return hue_; }
  double chroma() const { return chroma_; }
  double tone() const { return tone_; }
  QRgb argb() const { return argb_; }

 private:
  Hct(double hue, double chroma, double tone, QRgb argb)
      : hue_(hue), chroma_(chroma), tone_(tone), argb_(argb) {}

  double hue_;
  double chroma_;
  double tone_;
  QRgb argb_;
};

}  // namespace morv::toolkit
