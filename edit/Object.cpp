/*
 * Keeps an object's frames and section offsets in step with the one-value-per-point lists of the
 * numeric items in its effect chain. Section edits change the offsets and then tell each numeric
 * item; split copies the whole object twice and trims each half. The file methods write and read
 * frames, flags and the chain as ini sections.
 */
#include "edit/Object.h"

#include <algorithm>

#include "edit/Group.h"
#include "edit/IniWriter.h"
#include "edit/Scene.h"
#include "effect/EffectBase.h"
#include "effect/EffectDefine.h"
#include "effect/EffectEvent.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectService.h"
#include "effect/MovementBase.h"
#include "system/Exception.h"

namespace Edit {
namespace {

// Visits only numeric items; the section edits use it to add or drop one value per point.
template <class Function>
void forEachNumber(const EffectManager& chain, Function function) {
  for (const auto& effect : chain.effects) {
    for (Effect::EffectItem* item : effect->items) {
      if (auto* number = dynamic_cast<Effect::EffectItemNumber*>(item)) function(*number);
    }
  }
}

}  // namespace

Object::Object(int32_t start, int32_t end, int32_t layer) : start(start), end(end), layer(layer) {}

Object::~Object() {
  // The group only points at its members: a member that goes must leave it.
  if (group) group->members.erase(this);
}

// Example: start 10, offsets {5, 12} and end 30 give points 10, 15, 22 and 30; any k below 0
// clamps to the start, any above n to the end.
int32_t Object::getPoint(int32_t k) const {
  const int32_t n = getOffsetCount();
  if (k <= 0) return start;
  if (k > n) return end;
  return start + sectionOffsets[k - 1];
}

int32_t Object::getSectionSpan(int32_t k) const { return getPoint(k + 1) - getPoint(k); }

// Counts the offsets not above frame - start, in 64 bits: with start 10 and offsets {5, 12}, frame
// 14 is in section 0, 15 in 1 and 40 in 2.
int32_t Object::getSectionIndex(int32_t frame) const {
  const int64_t relative = static_cast<int64_t>(frame) - start;
  return static_cast<int32_t>(
      std::upper_bound(sectionOffsets.begin(), sectionOffsets.end(), relative,
                       [](int64_t value, int32_t offset) { return value < offset; }) -
      sectionOffsets.begin());
}

void Object::leaveGroup() {
  if (!group) return;
  group->members.erase(this);
  group.reset();
}

void Object::joinGroup(const std::shared_ptr<Group>& newGroup) {
  leaveGroup();
  group = newGroup;
  if (group) group->members.insert(this);
}

bool Object::hasLongSection(int32_t frame) const {
  for (int32_t k = getSectionIndex(frame); k <= getOffsetCount(); ++k) {
    if (getSectionSpan(k) > 1) return true;
  }
  return false;
}

bool Object::canCreateSection(int32_t frame) const {
  if (getOffsetCount() >= kMaxSectionOffsets) return false;
  const int32_t k = getSectionIndex(frame);
  // The frame must lie strictly inside its section: in section 15..22, frame 15 is refused and 16
  // accepted.
  const int64_t distance = static_cast<int64_t>(frame) - getPoint(k);
  return distance > 0 && distance < getSectionSpan(k);
}

void Object::addSection(int32_t frame, const ValueMap* values) {
  const int32_t n = getOffsetCount();
  if (n >= kMaxSectionOffsets) return;
  int32_t k = getSectionIndex(frame);
  while (k <= n && getSectionSpan(k) <= 1) ++k;
  if (k > n) return;
  const int32_t first = getPoint(k);
  const int32_t span = getSectionSpan(k);
  // Span-1 sections are skipped and the point stays strictly inside its section: section 15..22
  // with frame 15 gives point 16, offset 6 at position 1, so {5, 12} becomes {5, 6, 12}.
  if (frame <= first) frame = first + 1;
  const int32_t point = std::min(frame, first + span - 1);
  sectionOffsets.insert(sectionOffsets.begin() + k, point - start);
  forEachNumber(*this, [&](Effect::EffectItemNumber& item) { item.insertPoint(k, values); });
}

void Object::deleteSection(int32_t point) {
  if (point < 1 || point > getOffsetCount()) return;
  sectionOffsets.erase(sectionOffsets.begin() + (point - 1));
  forEachNumber(*this, [point](Effect::EffectItemNumber& item) {
    // Items whose movement keeps a fixed value count, or that hold two points, keep their values;
    // the others drop the value of the removed point.
    if (item.movement->valueCount >= 0 || (item.flags & Effect::EffectItemNumber::kTwoPoint) != 0) return;
    item.values.erase(item.values.begin() + item.clampValueIndex(point));
  });
}

namespace {

// Whether section k of an object with n offsets and that span can be cut in two: a first section needs a
// span of 2, an inner one 3, a last one (of several) 2, a single one 1.
bool splittable(int32_t k, int32_t n, int32_t span) { return span + (k == 0 ? 1 : 0) + (k == n ? 1 : 0) > 2; }

}  // namespace

bool Object::canSplit(int32_t frame) const {
  const int32_t n = getOffsetCount();
  for (int32_t k = getSectionIndex(frame); k <= n; ++k) {
    if (splittable(k, n, getSectionSpan(k))) return true;
  }
  return false;
}

bool Object::split(int32_t frame, const std::shared_ptr<Object>& left, const std::shared_ptr<Object>& right,
                   const std::shared_ptr<Scene>& scene) const {
  const int32_t n = getOffsetCount();
  int32_t k = getSectionIndex(frame);
  while (k <= n && !splittable(k, n, getSectionSpan(k))) ++k;
  if (k > n) return false;
  const int32_t first = getPoint(k);
  // The cut is clamped into section k; for k > 0 it is at least first + 2, so the left half's last
  // section keeps a span of 1 or more.
  int32_t at = std::clamp(frame, first, first + getSectionSpan(k));
  if (at == first) at = first + 1;
  if (k > 0 && at == first + 1) at = first + 2;

  // Both halves are full copies first, so the values at the cut are read before any section is
  // dropped.
  for (const std::shared_ptr<Object>& half : {left, right}) {
    half->clipping = clipping;
    half->camera = camera;
    half->layer = layer;
    half->start = start;
    half->end = end;
    half->sectionOffsets = sectionOffsets;
    copyEffects(*this, *half);
  }
  const ValueMap leftValues = getItemValuesAt(left, scene, at - 1, true);
  const ValueMap rightValues = getItemValuesAt(right, scene, at, true);
  forEachNumber(*left, [&](Effect::EffectItemNumber& item) { item.setPointValue(n + 1, &leftValues); });
  forEachNumber(*right, [&](Effect::EffectItemNumber& item) { item.setPointValue(0, &rightValues); });
  // Counting down keeps the lower offsets at their indexes; the right half keeps the points past
  // k, the left half the points up to k.
  for (int32_t j = n; j >= 1; --j) {
    if (j <= k) {
      right->deleteSection(j);
    } else {
      left->deleteSection(j);
    }
  }
  left->end = at - 1;
  right->start = at;
  // Example: start 10, offsets {5, 12}, end 30, cut at 18: left keeps {5} and ends at 17, right
  // starts at 18 with offset 12 - 8 = 4, still frame 22.
  for (int32_t& offset : right->sectionOffsets) offset -= at - start;
  return true;
}

void Object::notifyInputEffect(Effect::EffectEvent& event) {
  if (effects.empty() || effects.front()->kind != Effect::EffectBase::kSource) return;
  event.object = this;
  event.effect = effects.front();
  effects.front()->itemEvent(event);
}

void Object::saveFrameIniFile(System::File& file) const {
  std::string list = std::to_string(start);
  // Offsets are written as absolute frames, summed in 64 bits; the example above saves
  // "10,15,22,30".
  for (int32_t offset : sectionOffsets) list += "," + std::to_string(static_cast<int64_t>(start) + offset);
  list += "," + std::to_string(end);
  IniWriter::writeText(file, "frame", list);
}

void Object::saveFlagIniFile(System::File& file) const {
  // Only values other than the defaults that loadFlagIniFile assumes (camera 1, clipping 0) are
  // written.
  if (!camera) IniWriter::writeInt(file, "camera", 0);
  if (clipping) IniWriter::writeInt(file, "clipping", 1);
}

void Object::saveEffectIniFile(System::File& file, const std::string& section) const {
  for (size_t m = 0; m < effects.size(); ++m) {
    IniWriter::writeSection(file, section + "." + std::to_string(m));
    effects[m]->saveIniSectionParameter(file);
  }
}

void Object::loadFlagIniFile(const System::IniFile::SectionRef& section) {
  camera = section.findValue("camera").toInt(1) != 0 ? 1 : 0;
  clipping = section.findValue("clipping").toInt(0) != 0 ? 1 : 0;
}

void Object::loadEffectIniFile(const System::IniFile& store, const std::string& section) {
  int index = 0;
  // Sections are read until the first one without keys; each effect is found by its effect.name,
  // loaded and given the object's section count.
  for (;; ++index) {
    const System::IniFile::SectionRef body = store.getSection(section, index);
    if (body.keys().empty()) break;
    Effect::EffectDefine& define = effectService->findEffect(body.getValue("effect.name").toString());
    Effect::EffectBase& effect = *setEffectByDefine(define);
    effect.loadIniSectionParameter(body);
    setSectionNum(effect, getSectionCount());
  }
  if (index == 0) throw System::Exception::fromMessage("Edit::Object::loadEffectIniFile", "no effect defined.");
}

void Object::loadEffectAliasFile(const System::IniFile& store, const Effect::EffectBase* anchor) {
  // The first section is checked before the loop, so an empty alias throws before any effect has
  // been added.
  if (store.getSection("Effect", 0).keys().empty()) {
    throw System::Exception::fromMessage("Edit::Object::loadEffectAliasFile", "no effect defined.");
  }
  for (int index = 0;; ++index) {
    const System::IniFile::SectionRef body = store.getSection("Effect", index);
    if (body.keys().empty()) break;
    addEffectFromSection(body.getValue("effect.name").toString(), body, *this, anchor);
  }
}

}  // namespace Edit
