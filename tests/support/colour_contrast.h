/*
 * Linear turns an sRGB channel from 0 to 1 into light intensity; Luminance weights the three
 * channels into relative luminance for ContrastRatio, and Lab takes them through XYZ, scaled by
 * the D65 white, into CIE L*a*b* for ColourDifference, which is the straight-line distance there.
 */
#pragma once

#include <QColor>
#include <algorithm>
#include <array>
#include <cmath>

namespace tolvane::testing {

// How far apart two colours stand for the eye, by the measures of the web's accessibility
// guidelines (contrast ratio) and of CIE 1976 (colour difference).

inline double Linear(double channel) {
  return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

inline double Luminance(const QColor& colour) {
  return 0.2126 * Linear(colour.redF()) + 0.7152 * Linear(colour.greenF()) +
         0.0722 * Linear(colour.blueF());
}

inline double ContrastRatio(const QColor& a, const QColor& b) {
  const double la = Luminance(a);
  const double lb = Luminance(b);
  // The 0.05 added to each keeps the ratio finite for black: black on white gives 1.05 / 0.05 =
  // 21, and equal colours give 1.
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

inline std::array<double, 3> Lab(const QColor& colour) {
  const double r = Linear(colour.redF());
  const double g = Linear(colour.greenF());
  const double b = Linear(colour.blueF());
  const double xyz[3] = {(0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047,
                         0.2126 * r + 0.7152 * g + 0.0722 * b,
                         (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883};
  double f[3];
  for (int i = 0; i < 3; ++i)
    f[i] = xyz[i] > 216.0 / 24389 ? std::cbrt(xyz[i]) : (24389.0 / 27 * xyz[i] + 16) / 116;
  return {116 * f[1] - 16, 500 * (f[0] - f[1]), 200 * (f[1] - f[2])};
}

inline double ColourDifference(const QColor& a, const QColor& b) {
  const std::array<double, 3> la = Lab(a);
  const std::array<double, 3> lb = Lab(b);
  return std::hypot(la[0] - lb[0], la[1] - lb[1], la[2] - lb[2]);
}

}  // namespace tolvane::testing
