#pragma once

#include "effect/MovementBase.h"

namespace Effect {

// Random values between the start and end values, a new one every period frames (the first parameter), joined
// smoothly. The same item, position in its link group and frame always give the same value.
class RandomMove : public MovementBase {
 public:
  RandomMove();

  double getValue(const EffectItemNumber& item, const Render::FramePosition& position,
                  const Render::RenderContext* context) const override;
  bool hasMovementPath(const EffectItemNumber& item) const override;

  // The random sample of step n for link position g, 0 .. 1.
  static float sample(int64_t n, int64_t g);
};

}  // namespace Effect
