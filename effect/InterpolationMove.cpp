/*
 * Evaluates the interpolated movement for one item. getValue gathers the four 3-D points around
 * the current section and mirrors a phantom point at each unbounded end. It weights the tangents
 * by chord lengths, warps time by the frame lengths of the neighbouring sections, and hands the
 * item's own coordinate to curveValue, a cubic Bézier.
 */
#include "effect/InterpolationMove.h"

#include <algorithm>

#include "effect/EffectItemNumber.h"

namespace Effect {

InterpolationMove::InterpolationMove() : MovementBase(L"補間移動", -1, 1, 1, -1, {}, true, true, false) {}

namespace {

// Reflects an end point past the curve. On one axis, near 0, next 3 and far 6 give 0 − 3 + 2 = −1,
// which lies beyond near on the side away from next.
MovementBase::Point phantom(const MovementBase::Point& near, const MovementBase::Point& next,
                            const MovementBase::Point& far) {
  return {5.0 / 3.0 * near.x - next.x + far.x / 3.0, 5.0 / 3.0 * near.y - next.y + far.y / 3.0,
          5.0 / 3.0 * near.z - next.z + far.z / 3.0};
}

}  // namespace

double InterpolationMove::getValue(const EffectItemNumber& item, const Render::FramePosition& position,
                                   const Render::RenderContext* context) const {
  const int32_t k = position.sectionIndex;
  const int32_t count = position.sectionCount;
  const double t = position.sectionOffset / position.sectionLength;
  const Partners partners = partnersOf(item);
  Point before = pointAt(item, partners, k - 1);
  const Point p0 = pointAt(item, partners, k);
  const Point p1 = pointAt(item, partners, k + 1);
  Point after = pointAt(item, partners, k + 2);
  // Keeps the stored point k−1, because before may be replaced on the next line while the end
  // phantom must still be built from the stored value.
  const Point taken = before;
  // Without easing, the outer points are mirrored past the ends so that the curve leaves them moving.
  if (k <= 0 && (item.flags & EffectItemNumber::kAccelerate) == 0) before = phantom(p0, p1, after);
  if (k >= count - 1 && (item.flags & EffectItemNumber::kDecelerate) == 0) after = phantom(p1, p0, taken);
  const double r = distance(before, p0);
  const double s = distance(p0, p1);
  const double u = distance(p1, after);

  // g and h are the frame lengths of the previous and next sections; at either end the current
  // section's length f stands in.
  const int32_t f = position.sectionLength;
  const int32_t g = k <= 0 ? f : sectionLength(context, k - 1, f);
  const int32_t h = k >= count - 1 ? f : sectionLength(context, k + 1, f);
  // Equal neighbours (g = h = f) give c1 = 0.375 and c2 = 0.625, a mild symmetric ease. A longer
  // previous section shrinks c1 and so slows the start. max(…, 1) guards a zero sum.
  const double c1 = 0.75 * f / std::max(f + g, 1);
  const double c2 = 1.0 - 0.75 * f / std::max(f + h, 1);
  const double w = 1.0 - t;
  const double q = 3.0 * c1 * t * w * w + 3.0 * c2 * t * t * w + t * t * t;
  // Only x is interpolated, which is this item's own value; y and z serve only the distances.
  return curveValue(before.x, p0.x, p1.x, after.x, r, s, u, q);
}

double InterpolationMove::curveValue(double x_1, double x0, double x1, double x2, double r, double s, double u,
                                     double q) {
  // b1 and b2 are the inner Bézier controls, set a third of the way along blended chords. With r =
  // s, b1 = x0 + (x1 − x_1)/6. The 0.0001 floor keeps two empty segments from dividing by zero.
  const double b1 = x0 + (r * (x1 - x0) + s * (x0 - x_1)) / std::max(s + r, 0.0001) / 3.0;
  const double b2 = x1 - (s * (x2 - x1) + u * (x1 - x0)) / std::max(u + s, 0.0001) / 3.0;
  const double w = 1.0 - q;
  return x0 * w * w * w + 3.0 * b1 * q * w * w + 3.0 * b2 * q * q * w + x1 * q * q * q;
}

}  // namespace Effect
