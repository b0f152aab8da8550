/*
 * Evaluates the straight-line movement from one section's two values. When the accelerate or
 * decelerate flag applies, the first or last section is eased by a cubic Bézier. sectionValue is
 * static so other movements can apply it.
 */
#include "effect/LinearMove.h"

#include "effect/EffectItemNumber.h"

namespace Effect {

LinearMove::LinearMove() : MovementBase(L"直線移動", -1, 0, 0, 0, {}, true, true, false) {}

double LinearMove::getValue(const EffectItemNumber& item, const Render::FramePosition& position,
                            const Render::RenderContext* context) const {
  return sectionValue(item, position.sectionIndex, position.sectionCount,
                      position.sectionOffset / position.sectionLength);
}

double LinearMove::sectionValue(const EffectItemNumber& item, int32_t section, int32_t sectionCount, double t) {
  // A negative section reads value 0 for both ends, so the result is constant.
  const double a = item.valueAt(section < 0 ? 0 : section);
  const double b = item.valueAt(section < 0 ? 0 : section + 1);
  const bool accelerate = (item.flags & EffectItemNumber::kAccelerate) != 0 && section == 0;
  const bool decelerate = (item.flags & EffectItemNumber::kDecelerate) != 0 && section + 1 == sectionCount;
  if (!accelerate && !decelerate) return a + (b - a) * t;
  // Worked example: with a = 0, b = 10 and accelerate only, p1 = 0 and p2 = 5, so t = 0.5 gives
  // 1.875 + 1.25 = 3.125, behind the linear 5.
  const double middle = (a + b) / 2.0;
  const double p1 = accelerate ? a : middle;
  const double p2 = decelerate ? b : middle;
  const double u = 1.0 - t;
  return a * u * u * u + 3.0 * p1 * t * u * u + 3.0 * p2 * t * t * u + b * t * t * t;
}

}  // namespace Effect
