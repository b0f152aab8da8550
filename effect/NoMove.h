#pragma once

#include "effect/MovementBase.h"

namespace Effect {

// The value never moves: the first value at every frame.
class NoMove : public MovementBase {
 public:
  NoMove();

  double getValue(const EffectItemNumber& item, const Render::FramePosition& position,
                  const Render::RenderContext* context) const override;

};

}  // namespace Effect
