/*
 * Evaluates the straight movement at constant speed. locate measures each section as a 3-D chord
 * through the link partners and doubles the first or last chord for easing. It then walks the
 * time-curved progress along those lengths. getValue hands the resulting section and progress to
 * LinearMove::sectionValue, and getSectionIndex keeps only the section.
 */
#include "effect/LinearSpeed.h"

#include "effect/EffectItemNumber.h"
#include "effect/LinearMove.h"

namespace Effect {

LinearSpeed::LinearSpeed() : MovementBase(L"直線移動(時間制御)", -1, 0, 0, -1, {}, false, true, true) {}

void LinearSpeed::locate(const EffectItemNumber& item, const Render::FramePosition& position, int32_t& section,
                         double& progress) const {
  const int32_t count = position.sectionCount;
  const Partners partners = partnersOf(item);
  // A count of zero or less leaves no lengths, and walkSections then answers section 0 with the
  // curved progress unchanged.
  std::vector<double> lengths(static_cast<size_t>(std::max(count, 0)));
  for (int32_t s = 0; s < count; ++s) {
    lengths[s] = distance(pointAt(item, partners, s), pointAt(item, partners, s + 1));
  }
  if (count > 0) {
    // Doubling gives an eased section twice the time share. With chords 10 and 10 and accelerate
    // set, the first section takes 20 of 30, two thirds of the progress.
    if ((item.flags & EffectItemNumber::kAccelerate) != 0) lengths[0] *= 2.0;
    if ((item.flags & EffectItemNumber::kDecelerate) != 0) lengths[count - 1] *= 2.0;
  }
  walkSections(lengths, item.applyTimeCurve(position.progress), section, progress);
}

double LinearSpeed::getValue(const EffectItemNumber& item, const Render::FramePosition& position,
                             const Render::RenderContext* context) const {
  int32_t section = 0;
  double progress = 0.0;
  locate(item, position, section, progress);
  return LinearMove::sectionValue(item, section, position.sectionCount, progress);
}

int32_t LinearSpeed::getSectionIndex(const EffectItemNumber& item, const Render::FramePosition& position) const {
  int32_t section = 0;
  double progress = 0.0;
  locate(item, position, section, progress);
  return section;
}

}  // namespace Effect
