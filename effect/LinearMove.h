#pragma once

#include "effect/MovementBase.h"

namespace Effect {

// Straight from each point's value to the next, optionally eased in the first and out of the last section.
class LinearMove : public MovementBase {
 public:
  LinearMove();

  double getValue(const EffectItemNumber& item, const Render::FramePosition& position,
                  const Render::RenderContext* context) const override;

  // The linear step of one section at progress t, eased in section 0 (accelerate) and in the last section
  // (decelerate).
  static double sectionValue(const EffectItemNumber& item, int32_t section, int32_t sectionCount, double t);
};

}  // namespace Effect
