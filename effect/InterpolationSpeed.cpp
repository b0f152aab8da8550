/*
 * Evaluates the interpolated movement at constant speed along the 3-D path. locate builds every
 * point of the path with phantom ends, measures every chord, and walks the time-curved progress
 * along the real sections' lengths to choose a section and the progress inside it. getValue feeds
 * that section's neighbouring points and chords to InterpolationMove::curveValue with a
 * chord-based time warp. getSectionIndex repeats the whole location only for the section.
 */
#include "effect/InterpolationSpeed.h"

#include <algorithm>

#include "effect/EffectItemNumber.h"
#include "effect/InterpolationMove.h"

namespace Effect {

InterpolationSpeed::InterpolationSpeed()
    : MovementBase(L"補間移動(時間制御)", -1, -1, -1, -1, {}, false, true, true) {}

InterpolationSpeed::Located InterpolationSpeed::locate(const EffectItemNumber& item,
                                                       const Render::FramePosition& position) const {
  // At least one section, so the arrays hold P(-1)..P(2) even when the item reports no sections.
  const int32_t count = std::max(position.sectionCount, 1);
  const Partners partners = partnersOf(item);
  Located located;
  // P(-1) .. P(N + 1), stored at index + 1.
  for (int32_t i = -1; i <= count + 1; ++i) located.points.push_back(pointAt(item, partners, i));
  const auto P = [&](int32_t i) -> Point& { return located.points[i + 1]; };
  // Both phantoms are made from the points as they were before either replacement.
  const Point nearEnd = P(count);
  const Point beforeEnd = P(count - 1);
  const Point farEnd = P(count - 2);
  const Point start = P(0);
  const Point second = P(1);
  const Point third = P(2);
  // Both ends are mirrored here whatever the item's accelerate and decelerate flags are.
  P(-1) = {5.0 / 3.0 * start.x - second.x + third.x / 3.0, 5.0 / 3.0 * start.y - second.y + third.y / 3.0,
           5.0 / 3.0 * start.z - second.z + third.z / 3.0};
  P(count + 1) = {5.0 / 3.0 * nearEnd.x - beforeEnd.x + farEnd.x / 3.0,
                  5.0 / 3.0 * nearEnd.y - beforeEnd.y + farEnd.y / 3.0,
                  5.0 / 3.0 * nearEnd.z - beforeEnd.z + farEnd.z / 3.0};
  // L(-1) .. L(N), stored at index + 1.
  for (int32_t i = -1; i <= count; ++i) located.lengths.push_back(distance(P(i), P(i + 1)));
  // Only L(0)..L(N−1), the real sections, share out the distance; the phantom chords L(-1) and
  // L(N) serve only as tangent weights.
  const std::vector<double> sections(located.lengths.begin() + 1, located.lengths.begin() + 1 + count);
  walkSections(sections, item.applyTimeCurve(position.progress), located.section, located.progress);
  return located;
}

double InterpolationSpeed::getValue(const EffectItemNumber& item, const Render::FramePosition& position,
                                    const Render::RenderContext* context) const {
  const Located located = locate(item, position);
  const int32_t k = located.section;
  const double t = located.progress;
  // walkSections answers 0..count−1, so lengths[k] through lengths[k + 2] and points up to index k
  // + 3 exist.
  const double s = located.lengths[k + 1];
  const double r = located.lengths[k];
  const double u = located.lengths[k + 2];
  // This warp uses chord lengths rather than frames. With r = s = u it gives c1 = 1/3 and c2 =
  // 2/3, so q = t and the speed stays even through the section.
  const double c1 = 2.0 / 3.0 * s / std::max(s + r, 0.0001);
  const double c2 = 1.0 - 2.0 / 3.0 * s / std::max(s + u, 0.0001);
  const double w = 1.0 - t;
  const double q = 3.0 * c1 * t * w * w + 3.0 * c2 * t * t * w + t * t * t;
  const auto x = [&](int32_t i) { return located.points[i + 1].x; };
  return InterpolationMove::curveValue(x(k - 1), x(k), x(k + 1), x(k + 2), r, s, u, q);
}

int32_t InterpolationSpeed::getSectionIndex(const EffectItemNumber& item,
                                            const Render::FramePosition& position) const {
  return locate(item, position).section;
}

}  // namespace Effect
