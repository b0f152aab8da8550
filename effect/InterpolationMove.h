#pragma once

#include "effect/MovementBase.h"

namespace Effect {

// A smooth curve through the points whose tangents are weighted by the 3-D lengths of the neighbouring
// segments, so linked X, Y and Z items follow one space curve; time is warped by the neighbouring section
// lengths.
class InterpolationMove : public MovementBase {
 public:
  InterpolationMove();

  double getValue(const EffectItemNumber& item, const Render::FramePosition& position,
                  const Render::RenderContext* context) const override;

  // The cubic through points p1 and p2 (this item's coordinate of the four points p0..p3) with tangents
  // weighted by the segment lengths r, s, u, at warped progress q.
  static double curveValue(double x_1, double x0, double x1, double x2, double r, double s, double u, double q);
};

}  // namespace Effect
