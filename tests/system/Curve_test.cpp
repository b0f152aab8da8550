#include <gtest/gtest.h>

#include "system/Curve.h"

namespace {

double bezierX(double p1, double p2, double t) {
  double u = 1.0 - t;
  return 3 * p1 * t * u * u + 3 * p2 * t * t * u + t * t * t;
}

}  // namespace

TEST(Curve, BezierRateTable) {
  struct Case {
    double x0, x1, x2, x3, x, t;
  } cases[] = {
      {0, 0, 1, 1, 0.5, 0.5},              // handles on the ends: symmetric
      {10, 10, 20, 20, 15, 0.5},           // the same, scaled and moved
      {0, 1.0 / 3, 2.0 / 3, 1, 0.3, 0.3},  // linear in t: t = X at once
      {1, 0, 0, 1, 7, 0.5},                // empty span
      {2, 0, 0, 1, 7, 0.5},                // negative span
      {0, 0.2, 0.8, 1, 1.5, 1.0},          // x beyond the end solves for the end
      {0, 0.2, 0.8, 1, -3, 0.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x0 << "," << c.x1 << "," << c.x2 << "," << c.x3 << " x=" << c.x);
    EXPECT_NEAR(System::getBezierRate(c.x0, c.x1, c.x2, c.x3, c.x, 1e-6), c.t, 1e-6);
  }
  EXPECT_EQ(System::getBezierRate(0, 1.0 / 3, 2.0 / 3, 1, 0.3, 1e-6), 0.3);
}

TEST(Curve, BezierRateSolvesSkewedCurves) {
  // Control values outside the span are clamped into it before solving.
  struct Case {
    double x1, x2, p1, p2;
  } cases[] = {{0.8, 0.9, 0.8, 0.9}, {0.05, 0.1, 0.05, 0.1}, {-1, 2, 0, 1}, {0.42, 0.58, 0.42, 0.58}};
  for (const auto& c : cases)
    for (double x : {0.1, 0.25, 0.5, 0.9}) {
      double t = System::getBezierRate(0, c.x1, c.x2, 1, x, 1e-9);
      EXPECT_NEAR(bezierX(c.p1, c.p2, t), x, 1e-9) << c.x1 << "," << c.x2 << " x=" << x;
    }
}

TEST(Curve, InterpolateSplineHandComputed) {
  const double p0[3] = {0, 0, 0}, p1[3] = {3, 4, 0}, p2[3] = {3, 6, 0}, p3[3] = {3, 6, 1};
  double out[3];
  // r = 5, u = 2, w = 1: C1 = (3 + 6/14, 4 + 18/14, 0), C2 = (3, 6 - 1/3, -1/3).
  System::interpolateSpline(0.5, p0, p1, p2, p3, out);
  EXPECT_NEAR(out[0], 3.0 + 0.375 * 6 / 14, 1e-12);
  EXPECT_NEAR(out[1], 0.5 + 0.375 * (4 + 18.0 / 14) + 0.375 * (6 - 1.0 / 3) + 0.75, 1e-12);
  EXPECT_NEAR(out[2], -0.125, 1e-12);
  System::interpolateSpline(0, p0, p1, p2, p3, out);
  EXPECT_EQ(out[0], 3);
  EXPECT_EQ(out[1], 4);
  System::interpolateSpline(1, p0, p1, p2, p3, out);
  EXPECT_NEAR(out[1], 6, 1e-12);
  EXPECT_NEAR(out[2], 0, 1e-12);

  // Evenly spaced points on a line stay on it.
  const double a[3] = {0, 0, 0}, b[3] = {1, 0, 0}, c[3] = {2, 0, 0}, d[3] = {3, 0, 0};
  System::interpolateSpline(0.5, a, b, c, d, out);
  EXPECT_NEAR(out[0], 1.5, 1e-12);
}

TEST(Curve, InterpolateSplineDegeneratePoints) {
  const double p0[3] = {-1, 2, 3}, p1[3] = {1, 1, 1}, p3[3] = {9, 9, 9};
  double out[3];
  for (double t : {-1.0, 0.0, 0.3, 1.0, 2.0}) {
    System::interpolateSpline(t, p0, p1, p1, p3, out);  // p1 = p2
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[1], 1);
    EXPECT_EQ(out[2], 1);
  }
  // p0 = p1 and p2 = p3: zero chords on both sides give finite control points.
  const double q1[3] = {0, 0, 0}, q2[3] = {4, 0, 0};
  System::interpolateSpline(0.5, q1, q1, q2, q2, out);
  EXPECT_NEAR(out[0], 2.0, 1e-12);
  // The output may alias an input.
  double alias[3] = {0, 0, 0};
  System::interpolateSpline(1, p0, alias, q2, p3, alias);
  EXPECT_NEAR(alias[0], 4, 1e-12);
}

TEST(Curve, SmoothMiddleTable) {
  struct Case {
    double a, b, c, result;
  } cases[] = {
      {0, 0.3, 0.6, 0.3},  // e = 0.54 < 1
      {0, 10, 20, 10 + 0.5 * 200 * 20 / 600},
      {20, 10, 0, 10 - 0.5 * 200 * 20 / 600},
      {0, 1, 0, 1},  // a peak keeps its value
      {5, 5, 5, 5},
  };
  for (const auto& c : cases)
    EXPECT_NEAR(System::smoothMiddle(c.a, c.b, c.c), c.result, 1e-12) << c.a << "," << c.b << "," << c.c;
}
