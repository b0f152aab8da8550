/*
 * Keeps an object's chain of effects and the values read from it. The chain starts with either a
 * source followed by its output at index 1 and then filters, or a single control. Effects are
 * added through setEffectByDefine, which dispatches on the definition's kind. Adding an input also
 * adds its output, and adding a video output to an empty chain creates the default input. fits
 * decides which media may join the first effect's type, and fitEffectChain drops effects that do
 * not fit and restores the output. controlObject follows the first effect's name, and two readers
 * map each numeric item to a value at a frame or at a point.
 */
#include "edit/EffectManager.h"

#include <algorithm>
#include <cstring>

#include "edit/Object.h"
#include "edit/Scene.h"
#include "effect/EffectBase.h"
#include "effect/EffectDefine.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectService.h"
#include "effect/MovementBase.h"
#include "render/RenderContext.h"
#include "system/Exception.h"

namespace Edit {
namespace {

using Effect::EffectBase;

// The controls that govern the layers below them (and so carry a layer range).
bool isRangeControl(const wchar_t* name) {
  // Names are compared by content, so any name outside these three, including another control's,
  // answers false.
  static const wchar_t* const kNames[] = {L"グループ制御", L"カメラ制御", L"グループ制御(音声)"};
  for (const wchar_t* control : kNames) {
    if (std::wcscmp(name, control) == 0) return true;
  }
  return false;
}

[[noreturn]] void differentType(const char* place) {
  throw System::Exception::fromMessage(place, "different effect type.");
}

// Only items that are EffectItemNumber are visited, in their order in effect.items; all other
// items are skipped.
template <class Function>
void forEachNumber(const EffectBase& effect, Function function) {
  for (Effect::EffectItem* item : effect.items) {
    if (auto* number = dynamic_cast<Effect::EffectItemNumber*>(item)) function(*number);
  }
}

}  // namespace

// The effect service is taken once here, and every lookup of a definition by name goes through it.
EffectManager::EffectManager() : effectService(Effect::EffectService::instance()) {}

EffectManager::~EffectManager() = default;

// True when the values are equal, when media is 0, when type is 1 or 2 and media is 3, or when
// type is 3 and media is anything but 4. Example: media 3 with type 2 fits, media 4 with type 3
// does not, and media 2 with type 1 does not.
bool EffectManager::fits(uint8_t media, uint8_t type) {
  return media == type || media == 0 || ((type == 1 || type == 2) && media == 3) || (type == 3 && media != 4);
}

// The result comes from the first effect: sources give 1 to 3 and filters 4 to 6 (video, audio,
// other), and a control gives 7. Example: an audio filter first gives 4 + 1 = 5. An empty chain,
// or an output or other kind first, throws.
int32_t EffectManager::getObjectType() const {
  if (effects.empty()) {
    throw System::Exception::fromMessage("Edit::EffectManager::getObjectType", "not exist effect.");
  }
  const EffectBase& first = *effects.front();
  const int32_t column = first.media == EffectBase::kVideo ? 0 : first.media == EffectBase::kAudio ? 1 : 2;
  switch (first.kind) {
    case EffectBase::kSource:
      return 1 + column;
    case EffectBase::kFilter:
      return 4 + column;
    case EffectBase::kControl:
      return 7;
    default:
      throw System::Exception::fromMessage("Edit::EffectManager::getObjectType", "illegal top effect.");
  }
}

// Matches by identity, not by name; nullptr or an effect of another chain gives -1.
int32_t EffectManager::indexOf(const EffectBase* effect) const {
  for (size_t i = 0; i < effects.size(); ++i) {
    if (effects[i].get() == effect) return static_cast<int32_t>(i);
  }
  return -1;
}

EffectManager::EffectPtr EffectManager::makeEffect(Effect::EffectDefine& define) const {
  return define.createEffect();
}

// Each setter returns a reference to a slot of effects, which a later push_back or insert can
// move, so callers copy the pointer before changing the chain.
EffectManager::EffectPtr& EffectManager::setEffectByDefine(Effect::EffectDefine& define) {
  switch (define.getKind()) {
    case EffectBase::kSource:
      return setInputEffect(define);
    case EffectBase::kOutput:
      return setOutputEffect(define);
    case EffectBase::kFilter:
      return setFilterEffect(define);
    case EffectBase::kControl:
      return setControlEffect(define);
    default:
      throw System::Exception::fromMessage("Edit::EffectManager::setEffectByDefine", "invalid effect type.");
  }
}

// When the chain is not empty, the first effect is replaced only by a different definition, so an
// unchanged input keeps its instance and its settings.
EffectManager::EffectPtr& EffectManager::setInputEffect(Effect::EffectDefine& define) {
  if (effects.empty()) {
    effects.push_back(makeEffect(define));
    try {
      setOutputEffect(effectService->getOutputEffect(define));
    } catch (...) {
      // An input without its output is no object: the chain goes back to empty.
      effects.clear();
      throw;
    }
    return effects.front();
  }
  if (effects.front()->kind != EffectBase::kSource) differentType("Edit::EffectManager::setInputEffect");
  if (!define.isSameEffect(*effects.front())) effects.front() = makeEffect(define);
  return effects.front();
}

// On an empty chain, only a video output can supply a default input from its prototype; any other
// media throws before anything is added.
EffectManager::EffectPtr& EffectManager::setOutputEffect(Effect::EffectDefine& define) {
  if (effects.empty()) {
    Effect::EffectDefine* input =
        define.getMedia() == EffectBase::kVideo ? define.peekPrototype()->getDefaultInputEffect() : nullptr;
    if (input == nullptr) {
      throw System::Exception::fromMessage("Edit::EffectManager::setOutputEffect", "not exist input effect.");
    }
    effects.push_back(makeEffect(*input));
  }
  const EffectBase& first = *effects.front();
  if (first.kind != EffectBase::kSource || !fits(define.getMedia(), first.type)) {
    differentType("Edit::EffectManager::setOutputEffect");
  }
  // The output always sits at index 1, and an equal definition keeps the existing instance.
  if (effects.size() == 1) {
    effects.push_back(makeEffect(define));
  } else if (!define.isSameEffect(*effects[1])) {
    effects[1] = makeEffect(define);
  }
  return effects[1];
}

// An empty chain accepts any filter; otherwise the filter's media must fit the first effect's
// type. The filter is appended at the end.
EffectManager::EffectPtr& EffectManager::setFilterEffect(Effect::EffectDefine& define) {
  if (!effects.empty() && !fits(define.getMedia(), effects.front()->type)) {
    differentType("Edit::EffectManager::setFilterEffect");
  }
  effects.push_back(makeEffect(define));
  return effects.back();
}

// Only an empty chain, or one led by a scene-change control, can take a control, and the control
// then replaces the whole chain.
EffectManager::EffectPtr& EffectManager::setControlEffect(Effect::EffectDefine& define) {
  if (!effects.empty() &&
      !(effects.front()->kind == EffectBase::kControl && effects.front()->type == EffectBase::kSceneChange)) {
    throw System::Exception::fromMessage("Edit::EffectManager::setControlEffect", "can not change control effect.");
  }
  // The control is made before the chain is cleared, so a throwing creation leaves the old chain
  // in place.
  EffectPtr effect = makeEffect(define);
  effects.clear();
  controlObject = isRangeControl(effect->name) ? 1 : 0;
  effects.push_back(std::move(effect));
  return effects.front();
}

EffectManager::EffectPtr EffectManager::addEffect(const std::wstring& name, const EffectBase* after) {
  Effect::EffectDefine& define = effectService->findEffect(name);
  EffectPtr effect = setEffectByDefine(define);
  effect->setItemData(*define.getPrototype());
  // Each numeric item gets getSectionCount() + 1 values, for example 3 values when there are 2
  // sections.
  setSectionNum(*effect, getSectionCount());
  moveNewFilterAfter(effect, after);
  return effect;
}

EffectManager::EffectPtr EffectManager::addEffectFromSection(const std::wstring& name,
                                                             const System::IniFile::SectionRef& section,
                                                             const Object& reference, const EffectBase* after) {
  Effect::EffectDefine& define = effectService->findEffect(name);
  EffectPtr effect = setEffectByDefine(define);
  effect->loadIniSectionParameter(section);
  // The section count is the reference's offset count plus one, so with 1 offset each numeric item
  // holds 3 values.
  setSectionNum(*effect, reference.getOffsetCount() + 1);
  moveNewFilterAfter(effect, after);
  return effect;
}

// Works only on a filter just appended, which it bubbles up until it sits right after `after` or
// below a non-filter. Example: for [src, out, A, B, new] with after = A, B swaps with new and the
// loop stops at A. If `after` is not in the chain, the filter stops right below the output.
void EffectManager::moveNewFilterAfter(const EffectPtr& effect, const EffectBase* after) {
  if (after == nullptr || effect->kind != EffectBase::kFilter || effects.back() != effect) return;
  for (int32_t i = static_cast<int32_t>(effects.size()) - 2; i >= 0; --i) {
    if (effects[i].get() == after || effects[i]->kind != EffectBase::kFilter) break;
    std::swap(effects[i], effects[i + 1]);
  }
}

void EffectManager::fitEffectChain() {
  if (effects.empty()) return;
  const uint8_t type = effects.front()->type;
  // The first effect is never removed, even when later effects are.
  effects.erase(std::remove_if(effects.begin() + 1, effects.end(),
                               [type](const EffectPtr& effect) { return !fits(effect->media, type); }),
                effects.end());
  const EffectBase& first = *effects.front();
  if (first.kind != EffectBase::kSource) return;
  if (effects.size() > 1 && effects[1]->kind == EffectBase::kOutput) return;
  // The source's output is looked up through the source's own definition, found by its name.
  Effect::EffectDefine& output = effectService->getOutputEffect(effectService->findEffect(first.name));
  if (effects.size() == 1) {
    setOutputEffect(output);
  } else {
    // A filter stands where the output belongs: the output goes in front of it rather than over it, so the
    // filter the user put there is kept.
    if (!fits(output.getMedia(), first.type)) differentType("Edit::EffectManager::fitEffectChain");
    effects.insert(effects.begin() + 1, makeEffect(output));
  }
}

// Does nothing for an effect not in this chain.
void EffectManager::deleteEffect(const EffectBase* effect) {
  const int32_t index = indexOf(effect);
  if (index < 0) return;
  effects.erase(effects.begin() + index);
  // The first effect decides whether the object governs the layers below it.
  if (index == 0) controlObject = !effects.empty() && isRangeControl(effects.front()->name) ? 1 : 0;
}

// Only a filter directly followed by another filter can move down, so the source, the output and a
// control never move.
bool EffectManager::canMoveEffectDown(const EffectBase* effect) const {
  const int32_t index = indexOf(effect);
  return index >= 0 && index + 1 < static_cast<int32_t>(effects.size()) &&
         effects[index]->kind == EffectBase::kFilter && effects[index + 1]->kind == EffectBase::kFilter;
}

void EffectManager::moveEffectUp(const EffectBase* effect) {
  const int32_t index = indexOf(effect);
  // An index below 1 covers both the first effect and an effect that is not found (-1).
  if (index < 1) return;
  if (effects[index]->kind == EffectBase::kFilter && effects[index - 1]->kind == EffectBase::kFilter) {
    std::swap(effects[index], effects[index - 1]);
  }
}

void EffectManager::moveEffectDown(const EffectBase* effect) {
  if (!canMoveEffectDown(effect)) return;
  const int32_t index = indexOf(effect);
  std::swap(effects[index], effects[index + 1]);
}

void EffectManager::setSectionNum(EffectBase& effect, int32_t sections) {
  forEachNumber(effect, [sections](Effect::EffectItemNumber& item) { item.resizeValues(sections + 1); });
}

// Each effect is re-created from its definition and given the source's item data and flags, so the
// two managers share no instance. The copies are built locally, so `to` keeps its old chain if a
// lookup or creation throws.
void EffectManager::copyEffects(const EffectManager& from, EffectManager& to) {
  std::vector<EffectPtr> copies;
  copies.reserve(from.effects.size());
  for (const EffectPtr& source : from.effects) {
    EffectPtr copy = from.effectService->findEffect(source->name).createEffect();
    copy->setItemData(*source);
    copy->disable = source->disable;
    copy->hide = source->hide;
    copy->lock = source->lock;
    copies.push_back(std::move(copy));
  }
  to.effects = std::move(copies);
  to.controlObject = from.controlObject;
}

// Builds a render context for the frame and reads every numeric item of the object's own effects.
// Items without time control take the movement's value. With time control and interpolate set, the
// value runs linearly from the value at the section index to the next one. Example: 10 and 20 with
// sectionOffset 3 and sectionLength 4 give 17.5.
EffectManager::ValueMap EffectManager::getItemValuesAt(const std::shared_ptr<Object>& object,
                                                       const std::shared_ptr<Scene>& scene, int32_t frame,
                                                       bool interpolate) {
  Render::RenderContext context;
  context.scene = scene;
  // Rate and scale come only from a scene that is present; otherwise they stay at the context's
  // defaults.
  if (scene) {
    context.rate = scene->videoRate;
    context.scale = scene->videoScale;
  }
  context.frame = frame;
  context.frameD = frame;
  context.time = frame;
  context.object = object;
  context.objectFrames = object->frames();
  context.position = Render::FramePosition::calculate(context.objectFrames, frame, frame);

  // Two-point items move over the whole object as one section.
  Render::FramePosition whole;
  whole.sectionIndex = 0;
  whole.sectionCount = 1;
  whole.sectionOffset = frame - object->start;
  // The length is at least 1, so an object whose start equals its end (for example both 100) does
  // not divide by zero.
  whole.sectionLength = std::max(object->end - object->start, 1);
  whole.progress = whole.sectionOffset / whole.sectionLength;

  ValueMap values;
  for (const EffectPtr& effect : object->effects) {
    forEachNumber(*effect, [&](Effect::EffectItemNumber& item) {
      const Effect::MovementBase& movement = *item.movement;
      const Render::FramePosition& position =
          (item.flags & Effect::EffectItemNumber::kTwoPoint) != 0 ? whole : context.position;
      Effect::EffectItemNumber::PointValue value;
      if (!movement.timeControl) {
        value.value = movement.getValue(item, position, &context);
      } else if (interpolate) {
        const int32_t last = static_cast<int32_t>(item.values.size()) - 1;
        const int32_t i = item.clampValueIndex(context.position.sectionIndex);
        // Clamping to the last index keeps the final section at its own value instead of reading
        // past the end.
        const int32_t next = std::min(i + 1, last);
        const double from = item.valueAt(i);
        value.value = from + (item.valueAt(next) - from) * context.position.sectionOffset /
                                 context.position.sectionLength;
      } else {
        value.pointIndex = movement.getSectionIndex(item, position);
        value.value = movement.getValue(item, position, &context);
      }
      values[&item] = value;
    });
  }
  return values;
}

// Maps each numeric item to its value at a point. A point below 1, or fewer than 2 values, gives
// index 0. Points 1..offsets use the point itself only when the item holds offsets + 2 values, and
// later points use the last value. Example: with 2 offsets and 4 values, point 1 gives 1 and point
// 3 gives 3. With other, the keys are the partner's items.
EffectManager::ValueMap EffectManager::getPointValues(const Object& reference, int32_t point,
                                                      const EffectManager* other) {
  ValueMap values;
  const int32_t offsets = reference.getOffsetCount();
  for (size_t e = 0; e < reference.effects.size(); ++e) {
    const EffectBase& effect = *reference.effects[e];
    const EffectBase* partner =
        other == nullptr ? nullptr : e < other->effects.size() ? other->effects[e].get() : nullptr;
    // Effects beyond the end of other's chain are left out.
    if (other != nullptr && partner == nullptr) continue;
    size_t running = 0;
    for (Effect::EffectItem* item : effect.items) {
      auto* number = dynamic_cast<Effect::EffectItemNumber*>(item);
      if (number == nullptr) {
        ++running;
        continue;
      }
      const int32_t n = static_cast<int32_t>(number->values.size());
      int32_t index = 0;
      if (n >= 2 && point >= 1) {
        if (point < offsets + 1) {
          index = n == offsets + 2 ? point : 0;
        } else {
          index = n - 1;
        }
      }
      index = std::min(index, n - 1);
      // An item with no values gives an index of -1 and is left out.
      if (index < 0) {
        ++running;
        continue;
      }
      // Stored values are divided by the item's scale, so 150 with scale 100 reads as 1.5; -1
      // marks the entry as having no point index.
      const double value = number->values[index] / static_cast<double>(number->scale);
      if (other == nullptr) {
        values[number] = {value, -1};
        continue;
      }
      // The partner is the numeric item at the same running position; a position without one leaves this
      // item out and does not advance.
      if (running < partner->items.size()) {
        if (auto* target = dynamic_cast<Effect::EffectItemNumber*>(partner->items[running])) {
          values[target] = {value, -1};
          ++running;
        }
      }
    }
  }
  return values;
}

}  // namespace Edit
