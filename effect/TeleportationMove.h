#pragma once

#include "effect/MovementBase.h"

namespace Effect {

// Jumps: the start value of the current section, held until the next section starts. The end point has no
// anchor.
class TeleportationMove : public MovementBase {
 public:
  TeleportationMove();

  double getValue(const EffectItemNumber& item, const Render::FramePosition& position,
                  const Render::RenderContext* context) const override;
  bool hasPointAnchor(const EffectItemNumber& item, int32_t pointIndex) const override;
};

}  // namespace Effect
