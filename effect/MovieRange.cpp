/*
 * A movement whose value at every frame is its item's first stored value; position and context are
 * not read.
 */
#include "effect/MovieRange.h"

#include "effect/EffectItemNumber.h"

namespace Effect {

MovieRange::MovieRange() : MovementBase(L"再生範囲", 2, -1, -1, 0, {}, true, false, false) {}

double MovieRange::getValue(const EffectItemNumber& item, const Render::FramePosition& position,
                            const Render::RenderContext* context) const {
  return item.valueAt(0);
}

}  // namespace Effect
