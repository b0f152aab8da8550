/*
 * Jumps between stored values: getValue picks the value of the current section index, and the
 * final stored point gets no preview anchor.
 */
#include "effect/TeleportationMove.h"

#include "effect/EffectItemNumber.h"

namespace Effect {

TeleportationMove::TeleportationMove() : MovementBase(L"瞬間移動", -1, -1, -1, -1, {}, true, true, false) {}

double TeleportationMove::getValue(const EffectItemNumber& item, const Render::FramePosition& position,
                                   const Render::RenderContext* context) const {
  return item.valueAt(position.sectionIndex);
}

bool TeleportationMove::hasPointAnchor(const EffectItemNumber& item, int32_t pointIndex) const {
  // With 3 values, points 0 and 1 have anchors and point 2 does not.
  return pointIndex < static_cast<int32_t>(item.values.size()) - 1;
}

}  // namespace Effect
