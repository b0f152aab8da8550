/*
 * Numeric helpers for curves: a Newton solve for the parameter of a one-dimensional cubic Bezier
 * at a given x, a chord-weighted Bezier between two points of a path, and a control value for a
 * middle point.
 */
#include "system/Curve.h"

#include <cmath>

namespace System {

static double clampUnit(double value) {
  if (value > 1.0) return 1.0;
  if (value < 0.0) return 0.0;
  return value;
}

double getBezierRate(double x0, double x1, double x2, double x3, double x, double tolerance) {
  double span = x3 - x0;
  // The negated test also sends a NaN span to 0.5.
  if (!(span > 0.0)) return 0.5;
  double target = clampUnit((x - x0) / span);
  double p1 = clampUnit((x1 - x0) / span);
  double p2 = clampUnit((x2 - x0) / span);
  double t = target;
  for (int update = 0; update < 64; ++update) {
    double u = 1.0 - t;
    // With the ends normalised to 0 and 1, f is the Bezier x at t minus the target and d is its
    // derivative; with p1 = 1/3 and p2 = 2/3 the curve is x = t, so t = target returns at once.
    double f = 3.0 * p1 * t * u * u + 3.0 * p2 * t * t * u + t * t * t - target;
    if (std::fabs(f) < tolerance) return t;
    double d = p1 * (9.0 * t * t - 12.0 * t + 3.0) + p2 * (6.0 * t - 9.0 * t * t) + 3.0 * t * t;
    if (d == 0.0) return t;
    t -= f / d;
  }
  return t;
}

void interpolateSpline(double t, const double p0[3], const double p1[3], const double p2[3], const double p3[3],
                       double out[3]) {
  auto distance = [](const double* a, const double* b) {
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
  };
  double r = distance(p1, p0);
  double u = distance(p2, p1);
  double w = distance(p3, p2);
  double result[3];
  if (!(u > 0.0)) {
    for (int i = 0; i < 3; ++i) result[i] = p1[i];
  } else {
    double s = 1.0 - t;
    for (int i = 0; i < 3; ++i) {
      // The inner control points lean along the neighbouring chords; when r = 0 (p0 on p1), c1 is
      // p1 itself. The denominators are not 0 because u > 0 here.
      double c1 = p1[i] + ((p2[i] - p1[i]) * r + (p1[i] - p0[i]) * u) / (2.0 * (u + r));
      double c2 = p2[i] - ((p3[i] - p2[i]) * u + (p2[i] - p1[i]) * w) / (2.0 * (w + u));
      result[i] = s * s * s * p1[i] + 3.0 * s * s * t * c1 + 3.0 * s * t * t * c2 + t * t * t * p2[i];
    }
  }
  // Written through result so that out may alias an input.
  for (int i = 0; i < 3; ++i) out[i] = result[i];
}

double smoothMiddle(double a, double b, double c) {
  double d = (a - b) * (a - b) + (b - c) * (b - c);
  double e = d + (c - a) * (c - a);
  if (e < 1.0) return b;
  // Example: a = 0, b = 0, c = 2 gives d = 4 and e = 8, hence 0 + 0.5 * 4 * 2 / 8 = 0.5; when the
  // squared spread e is below 1, b comes back unchanged.
  return b + 0.5 * d * (c - a) / e;
}

}  // namespace System
