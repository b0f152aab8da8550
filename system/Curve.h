#pragma once

namespace System {

// The parameter t at which a cubic Bezier segment whose x control values are x0..x3 reaches x, by Newton
// iteration from t = x (normalised) until |f| < tolerance, the derivative is 0, or 64 updates were made.
// x, x1 and x2 are normalised to [0, 1] of the span; a span x3 - x0 <= 0 gives 0.5.
double getBezierRate(double x0, double x1, double x2, double x3, double x, double tolerance);

// The point at t of a cubic Bezier from p1 (t = 0) to p2 (t = 1) whose inner control points follow the
// neighbours p0 and p3, weighted by the chord lengths; p1 when p1 and p2 coincide. t is not clamped.
// Points are x, y, z; out may be one of the inputs.
void interpolateSpline(double t, const double p0[3], const double p1[3], const double p2[3], const double p3[3],
                       double out[3]);

// A control value next to b for a curve that passes through a, b and c in turn.
double smoothMiddle(double a, double b, double c);

}  // namespace System
