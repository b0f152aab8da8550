#pragma once

#include "effect/MovementBase.h"

namespace Effect {

// Straight lines at constant speed along the 3-D path of the linked items, shaped by the time curve; accelerate
// and decelerate give the first and last sections double weight and ease them.
class LinearSpeed : public MovementBase {
 public:
  LinearSpeed();

  double getValue(const EffectItemNumber& item, const Render::FramePosition& position,
                  const Render::RenderContext* context) const override;
  int32_t getSectionIndex(const EffectItemNumber& item, const Render::FramePosition& position) const override;

 private:
  void locate(const EffectItemNumber& item, const Render::FramePosition& position, int32_t& section,
              double& progress) const;
};

}  // namespace Effect
