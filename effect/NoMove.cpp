/*
 * A constant movement: every frame, section and context gives the item's first stored value.
 */
#include "effect/NoMove.h"

#include "effect/EffectItemNumber.h"

namespace Effect {

NoMove::NoMove() : MovementBase(L"移動無し", 1, -1, -1, 0, {}, true, true, false) {}

double NoMove::getValue(const EffectItemNumber& item, const Render::FramePosition& position,
                        const Render::RenderContext* context) const {
  return item.valueAt(0);
}

}  // namespace Effect
