#include "toolkit/hct.h"

#include "internal/cam16.h"
#include "internal/hct_solver.h"

#include <algorithm>
#include <cmath>

namespace morv::toolkit {

Hct Hct::fromArgb(QRgb argb) {
  const QRgb opaque = argb | 0xFF000000u;
  const detail::Vec3 xyz = detail::xyzFromArgb(opaque);
  const detail::Cam16 cam = detail::cam16FromXyz(xyz);
  return Hct(cam.hue, cam.chroma, detail::lstarFromY(xyz[1]), opaque);
}

QRgb Hct::solve(double hue, double chroma, double tone) {
  tone = std::clamp(tone, 0.0, 100.0);
  if (chroma < 1e-4 || tone < 1e-4 || tone > 99.9999) {
    return detail::argbFromLstar(tone);
  }
  hue = std::fmod(hue, 360.0);
  if (hue < 0) {
    hue += 360.0;
  }
  return detail::argbFromLinearRgb(detail::solveLinear(hue, chroma, tone));
}

}  // namespace morv::toolkit
