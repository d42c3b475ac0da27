// A Material 3 tonal palette: one hue and chroma, any tone from 0 (black) to 100 (white).
// A value; usable from any thread.
#pragma once

#include <QRgb>

namespace morv::toolkit {

class TonalPalette {
 public:
  TonalPalette(double hue, double chroma) : hue_(hue), chroma_(chroma) {}

  // The colour of this palette at `tone` (0..100); see Hct::solve for out-of-gamut chroma.
  QRgb tone(double tone) const;

  double hue() const { return hue_; }
  double chroma() const { return chroma_; }

 private:
  double hue_;
  double chroma_;
};

}  // namespace morv::toolkit
