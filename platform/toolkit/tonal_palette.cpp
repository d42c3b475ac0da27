/*
 * Produces colors for requested tones by solving Hct with the palette's fixed hue and chroma.
 */
#include "toolkit/tonal_palette.h"

#include "toolkit/hct.h"

namespace morv::toolkit {

QRgb TonalPalette::tone(double tone) const {
  return Hct::solve(hue_, chroma_, tone);
}

}  // namespace morv::toolkit
