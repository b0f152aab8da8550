/*
 * Supplies the default answers of the movement queries and the static helpers that the
 * distance-based movements combine. partnersOf picks the link partners and pointAt joins the three
 * items' values into a 3-D point. distance measures chords, walkSections turns a share of the
 * summed lengths into a section and local progress, and sectionLength reads a section's frame
 * length from the render context.
 */
#include "effect/MovementBase.h"

#include <cmath>

#include "effect/EffectItemNumber.h"
#include "render/RenderContext.h"
#include "system/Exception.h"

namespace Effect {

MovementBase::MovementBase(const wchar_t* name, int32_t valueCount, int32_t accelerate, int32_t decelerate,
                           int32_t twoPoint, std::vector<double> defaultParams, bool editablePoints, bool inMenu,
                           bool timeControl)
    : name(name),
      valueCount(valueCount),
      defaultParams(std::move(defaultParams)),
      accelerate(accelerate),
      decelerate(decelerate),
      twoPoint(twoPoint),
      editablePoints(editablePoints),
      inMenu(inMenu),
      timeControl(timeControl) {}

double MovementBase::getValue(const EffectItemNumber& item, const Render::FramePosition& position,
                              const Render::RenderContext* context) const {
  // Any movement that does not override getValue throws here instead of answering a value.
  throw System::Exception::fromMessage("Effect::MovementBase::getValue", "not implement.");
}

int32_t MovementBase::getSectionIndex(const EffectItemNumber& item, const Render::FramePosition& position) const {
  return -1;
}

bool MovementBase::hasPointAnchor(const EffectItemNumber& item, int32_t pointIndex) const { return true; }

bool MovementBase::hasMovementPath(const EffectItemNumber& item) const { return true; }

MovementBase::Partners MovementBase::partnersOf(const EffectItemNumber& item) {
  Partners partners{&item, &item};
  const LinkedItems* group = item.linkGroup;
  if (group == nullptr || group->empty()) return partners;
  const size_t size = group->size();
  // Partners are found by stepping forward from linkIndex modulo the group size. In a group of
  // two, step 2 lands back on the item itself, so B is the item.
  const size_t self = static_cast<size_t>(item.linkIndex());
  const auto partner = [&](size_t step) {
    const EffectItemNumber* other = (*group)[(self + step) % size];
    // A mismatched partner is replaced by the item, so the item's own value fills that axis and
    // its change counts again in distances.
    if (other->movement != item.movement || other->flags != item.flags) return &item;
    return other;
  };
  partners.a = partner(1);
  partners.b = partner(2);
  return partners;
}

MovementBase::Point MovementBase::pointAt(const EffectItemNumber& item, const Partners& partners, int32_t index) {
  return {item.valueAt(index), partners.a->valueAt(index), partners.b->valueAt(index)};
}

double MovementBase::distance(const Point& p, const Point& q) {
  return std::hypot(q.x - p.x, q.y - p.y, q.z - p.z);
}

void MovementBase::walkSections(const std::vector<double>& lengths, double q, int32_t& section,
                                double& progress) {
  const auto count = static_cast<int32_t>(lengths.size());
  // With zero or one section there is nothing to share out, and the progress passes through
  // unchanged.
  if (count <= 1) {
    section = 0;
    progress = q;
    return;
  }
  double total = 0.0;
  for (double length : lengths) total += length;
  // d is the distance travelled. Lengths 2 and 6 with q = 0.5 give d = 4, which passes the first
  // section and leaves 2 into the second, a progress of 2/6.
  double d = q * total;
  for (int32_t s = 0; s < count; ++s) {
    // Because of <=, a point exactly on a boundary ends the earlier section at progress 1, and a
    // negative q stops in section 0 with negative progress.
    if (d <= lengths[s]) {
      section = s;
      progress = lengths[s] == 0.0 ? 0.0 : d / lengths[s];
      return;
    }
    d -= lengths[s];
  }
  // Reached when q lies beyond 1: progress then runs past 1 in the last section.
  section = count - 1;
  progress = lengths[count - 1] == 0.0 ? 1.0 : 1.0 + d / lengths[count - 1];
}

int32_t MovementBase::sectionLength(const Render::RenderContext* context, int32_t section, int32_t fallback) {
  if (context == nullptr) return fallback;
  const Render::ObjectFrames& object = context->objectFrames;
  const auto count = static_cast<int32_t>(object.sections.size());
  // There is one section more than stored boundaries, so valid indices are 0..count; the last
  // section ends at end − start.
  if (section < 0 || section > count) return fallback;
  const int32_t first = section == 0 ? 0 : object.sections[section - 1];
  const int32_t last = section == count ? object.end - object.start : object.sections[section];
  // Clamped to one frame, so an empty section still has a length.
  return std::max(last - first, 1);
}

}  // namespace Effect
