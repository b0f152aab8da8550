/*
 * Implements a numeric track item whose values are stored as integers in step units (the real
 * value times scale) and evaluated by a movement at a frame position. setMovement, resizeValues
 * and applyMovement keep the value count matched to the movement and the object's points. toString
 * and fromString write and read the values, movement name and flags, then optional parameter and
 * time-curve groups after bars. makeLinkedItems ties items into a group whose order linkIndex
 * reports.
 */
#include "effect/EffectItemNumber.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "effect/EffectHooks.h"
#include "effect/EffectService.h"
#include "effect/MovementBase.h"
#include "effect/MovementDefine.h"
#include "render/RenderContext.h"
#include "system/Curve.h"
#include "system/Exception.h"
#include "system/Format.h"
#include "system/StringHelper.h"
#include "system/Text.h"

namespace Effect {
namespace {

// Nearest integer, halves away from zero; 0 when the result does not fit 32 bits.
int32_t roundToInt32(double value) {
  // Non-finite input falls to 0, for example a step of 0 making defaultValue / step infinite or
  // NaN.
  if (!std::isfinite(value)) return 0;
  const double rounded = std::round(value);
  if (rounded < std::numeric_limits<int32_t>::min() || rounded > std::numeric_limits<int32_t>::max()) return 0;
  return static_cast<int32_t>(rounded);
}

// Nearest integer of a value already scaled to step units, saturated far beyond every item's limits so that the
// clamp that follows takes it to the limit on its side (an infinite product included). NaN gives 0.
int64_t roundToInt64(double value) {
  if (std::isnan(value)) return 0;
  // The ±9e18 clamp keeps llround inside the int64 range, whose limit is about 9.22e18. For
  // example, infinity becomes 9e18, which the later clamp cuts down to maximum.
  return std::llround(std::clamp(value, -9.0e18, 9.0e18));
}

// A point value that is stored without the item's limits, still kept within what a value can hold.
int32_t unclampedStepValue(int32_t scale, double value) {
  // For example, scale 100 and value 1e9 give 1e11 step units, which saturate to INT32_MAX rather
  // than wrap.
  return static_cast<int32_t>(std::clamp<int64_t>(roundToInt64(scale * value), std::numeric_limits<int32_t>::min(),
                                                 std::numeric_limits<int32_t>::max()));
}

const MovementBase& noMoveMovement() {
  EffectService* service = EffectService::instance();
  if (service == nullptr || service->getNoMoveMovement() == nullptr) {
    // This throws when the service or its no-move movement is missing; the constructor and
    // toString both depend on it.
    throw System::Exception::fromMessage("Effect::EffectItemNumber::EffectItemNumber", "not found movement.",
                                         "移動無し");
  }
  return *service->getNoMoveMovement();
}

const MovementBase& findMovement(const std::wstring& name) {
  EffectService* service = EffectService::instance();
  if (service == nullptr) {
    throw System::Exception::fromFormat("Effect::EffectService::findMovement", "not found movement.", L"%s",
                                        name.c_str());
  }
  return *service->findMovement(name).movement;
}

std::string joinNumbers(const std::vector<double>& numbers) {
  std::string text;
  for (size_t i = 0; i < numbers.size(); ++i) {
    if (i != 0) text += ',';
    text += System::shortNumberText(numbers[i]);
  }
  return text;
}

std::vector<double> parseNumbers(const std::string& group) {
  std::vector<double> numbers;
  for (const std::string& piece : System::split(group, ',')) numbers.push_back(System::toDouble(piece));
  return numbers;
}

double bezier(double p0, double p1, double p2, double p3, double t) {
  const double u = 1.0 - t;
  return p0 * u * u * u + 3.0 * p1 * t * u * u + 3.0 * p2 * t * t * u + p3 * t * t * t;
}

}  // namespace

std::unique_ptr<LinkedItems> makeLinkedItems(std::initializer_list<EffectItemNumber*> items) {
  auto group = std::make_unique<LinkedItems>(items);
  // Each member points back to the group, which the returned pointer owns. The group must stay
  // alive as long as the items use linkGroup.
  for (EffectItemNumber* item : *group) item->linkGroup = group.get();
  return group;
}

EffectItemNumber::EffectItemNumber(std::vector<EffectItem*>& owner, std::wstring label, double defaultValue,
                                   double minimum, double maximum, double step)
    : EffectItem(owner, kNumber, std::move(label)),
      defaultValue(roundToInt32(defaultValue / step)),
      minimum(roundToInt32(minimum / step)),
      maximum(roundToInt32(maximum / step)),
      scale(roundToInt32(1.0 / step)) {
  // Sizes values to the no-move movement's valueCount, filled with defaultValue, when that count
  // is not negative.
  setMovement(&noMoveMovement());
}

void EffectItemNumber::copyValue(const EffectItem& source) {
  const auto& other = dynamic_cast<const EffectItemNumber&>(source);
  values = other.values;
  defaultValue = other.defaultValue;
  minimum = other.minimum;
  maximum = other.maximum;
  scale = other.scale;
  movement = other.movement;
  timeCurve = other.timeCurve;
  params = other.params;
  flags = other.flags;
}

bool EffectItemNumber::equals(const EffectItem& other) const {
  const auto& item = dynamic_cast<const EffectItemNumber&>(other);
  return values == item.values && timeCurve == item.timeCurve && params == item.params &&
         defaultValue == item.defaultValue && minimum == item.minimum && maximum == item.maximum &&
         scale == item.scale && movement == item.movement && flags == item.flags;
}

std::unique_ptr<EffectItem> EffectItemNumber::clone() const {
  return std::unique_ptr<EffectItem>(new EffectItemNumber(*this));
}

std::shared_ptr<Component::EffectItemBaseControl> EffectItemNumber::createControl(Component::EffectSetting& block,
                                                                                  EffectBase& effect) {
  if (!hasControl) return {};
  return makeControl(block, effect);
}

void EffectItemNumber::setMovement(const MovementBase* newMovement) {
  movement = newMovement;
  // A negative valueCount means the count follows the object's points, so values stays as it is
  // until resizeValues runs.
  if (movement->valueCount >= 0) values.resize(movement->valueCount, defaultValue);
}

int32_t EffectItemNumber::resizeValues(int32_t pointCount) {
  int32_t count = movement->valueCount;
  // A fixed valueCount wins. Otherwise a two-point item holds 2 values and any other item holds
  // one value per point. Growing repeats the last value, or uses the default when values is empty.
  if (count < 0) count = (flags & kTwoPoint) != 0 ? 2 : pointCount;
  count = std::max(count, 0);
  // The first value stays the start and the last stays the end.
  while (static_cast<int32_t>(values.size()) > count) {
    if (values.size() >= 2) {
      // Removes the value just before the end. For example, shrinking [a,b,c,d] to 2 values gives
      // [a,b,d] and then [a,d].
      values.erase(values.end() - 2);
    } else {
      values.pop_back();
    }
  }
  while (static_cast<int32_t>(values.size()) < count) {
    values.push_back(values.empty() ? defaultValue : values.back());
  }
  return static_cast<int32_t>(values.size());
}

void EffectItemNumber::applyMovement(const Render::ObjectFrames& object) {
  const auto follow = [&](uint32_t bit, bool on) {
    // Only a flag that differs from the movement is toggled. Each toggle re-runs resizeValues,
    // since kTwoPoint decides between 2 values and one value per point.
    if (((flags & bit) != 0) == on) return;
    flags ^= bit;
    resizeValues(object.pointCount());
  };
  follow(kAccelerate, movement->accelerate == 1);
  follow(kDecelerate, movement->decelerate == 1);
  follow(kTwoPoint, movement->twoPoint >= 1);
  timeCurve = movement->defaultCurve;
  params = movement->defaultParams;
}

const std::vector<double>& EffectItemNumber::getMovementParams() {
  // The non-const form resets params to the movement's defaults when the lengths differ. The const
  // form below returns the defaults without storing them.
  if (params.size() != movement->defaultParams.size()) params = movement->defaultParams;
  return params;
}

const std::vector<double>& EffectItemNumber::getMovementParams() const {
  if (params.size() != movement->defaultParams.size()) return movement->defaultParams;
  return params;
}

int32_t EffectItemNumber::toStepValue(double value) const {
  // For example, with scale 100, minimum 0 and maximum 10000, 1.5 becomes 150, while 250 becomes
  // 25000 and is clamped to 10000.
  const int64_t v = roundToInt64(scale * value);
  if (v > maximum) return maximum;
  if (v < minimum) return minimum;
  return static_cast<int32_t>(v);
}

int32_t EffectItemNumber::pointValueIndex(int32_t pointIndex, const Render::ObjectFrames& object) const {
  const int32_t size = static_cast<int32_t>(values.size());
  // Point 0 is the start and point pointCount()-1 is the end. The points between them are
  // boundaries, which have their own values only when values holds one value per point.
  const int32_t boundaries = object.pointCount() - 2;
  if (size <= 1 || pointIndex <= 0) return 0;
  // For example, with 5 points (3 boundaries) and 5 values, point 2 maps to index 2. With 2
  // values, a middle point gives -1 and is ignored by callers, and point 4 or beyond maps to the
  // last value.
  if (pointIndex <= boundaries) return size == boundaries + 2 ? pointIndex : -1;
  return size - 1;
}

void EffectItemNumber::setValue(int32_t pointIndex, const Render::ObjectFrames& object, double value) {
  const int32_t v = toStepValue(value);
  if (pointIndex == kAllPoints) {
    std::fill(values.begin(), values.end(), v);
    return;
  }
  const int32_t index = pointValueIndex(pointIndex, object);
  if (index < 0 || values.empty()) return;
  values[index] = v;
}

bool EffectItemNumber::addValue(int32_t pointIndex, const Render::ObjectFrames& object, double delta) {
  // The delta is converted to steps once. Each stored value gets it added in 64 bits and is then
  // clamped to the limits. The result says whether any value actually moved, so adding at maximum
  // returns false.
  const int64_t step = roundToInt64(scale * delta);
  const auto add = [&](int32_t& stored) {
    const int64_t sum = std::clamp<int64_t>(static_cast<int64_t>(stored) + step, minimum, maximum);
    const bool changed = sum != stored;
    stored = static_cast<int32_t>(sum);
    return changed;
  };
  bool changed = false;
  if (pointIndex == kAllPoints) {
    // add sits on the left of || so it runs for every value, not only until the first change.
    for (int32_t& stored : values) changed = add(stored) || changed;
    return changed;
  }
  const int32_t index = pointValueIndex(pointIndex, object);
  if (index < 0 || values.empty()) return false;
  return add(values[index]);
}

void EffectItemNumber::setValueAt(double value, int32_t valueIndex) {
  if (valueIndex < 0 || valueIndex >= static_cast<int32_t>(values.size())) return;
  values[valueIndex] = toStepValue(value);
}

void EffectItemNumber::insertPoint(int32_t sectionIndex, const PointValueMap* map) {
  // Only items whose value count follows the points take extra points; fixed-count and two-point
  // items are left alone.
  if (movement->valueCount >= 0 || (flags & kTwoPoint) != 0) return;
  const auto limit = [this](int32_t position) {
    if (position < 0) return 0;
    // The insert position is clamped to [0, size-1], so an insert never lands after the end value.
    // For example, with 3 values and section 5, the value is inserted at index 2.
    return std::max(std::min(position, static_cast<int32_t>(values.size()) - 1), 0);
  };
  int32_t value = defaultValue;
  int32_t position = limit(sectionIndex < 0 ? 0 : sectionIndex + 1);
  if (map != nullptr) {
    auto found = map->find(this);
    if (found != map->end()) {
      // A value supplied through the map for this item is kept unclamped, only saturated to 32
      // bits. Its pointIndex, when not -1, overrides the section's position.
      value = unclampedStepValue(scale, found->second.value);
      if (found->second.pointIndex != -1) position = limit(found->second.pointIndex + 1);
    }
  }
  values.insert(values.begin() + position, value);
}

void EffectItemNumber::setPointValue(int32_t pointIndex, const PointValueMap* map) {
  if (movement->valueCount >= 0 || (flags & kTwoPoint) != 0) return;
  const int32_t index = clampValueIndex(pointIndex);
  int32_t value = defaultValue;
  if (map != nullptr) {
    auto found = map->find(this);
    if (found != map->end()) value = unclampedStepValue(scale, found->second.value);
  }
  values[index] = value;
}

Render::FramePosition EffectItemNumber::positionAt(const Render::ObjectFrames& object, int32_t frame,
                                                   double frameD) const {
  if ((flags & kTwoPoint) == 0) return Render::FramePosition::calculate(object, frame, frameD);
  // Two-point items move over the whole object as one section.
  Render::FramePosition position;
  position.sectionIndex = 0;
  position.sectionCount = 1;
  position.sectionOffset = frameD - object.start;
  // The length floor of 1 keeps progress finite for an object whose end equals its start.
  position.sectionLength = std::max(object.end - object.start, 1);
  position.progress = position.sectionOffset / position.sectionLength;
  return position;
}

double EffectItemNumber::getValue(const Render::RenderContext& context) const {
  if ((flags & kTwoPoint) == 0) return movement->getValue(*this, context.position, &context);
  return movement->getValue(*this, positionAt(context.objectFrames, context.frame, context.frameD), &context);
}

double EffectItemNumber::getValueAt(const Render::RenderContext& context, double frame) const {
  const auto whole = static_cast<int32_t>(std::floor(frame));
  return movement->getValue(*this, positionAt(context.objectFrames, whole, frame), &context);
}

double EffectItemNumber::getSectionPosition(const Render::RenderContext& context, double frame) const {
  const Render::ObjectFrames& object = context.objectFrames;
  if ((flags & kTwoPoint) != 0) return (frame - object.start) / std::max(object.end - object.start, 1);
  const Render::FramePosition position =
      Render::FramePosition::calculate(object, static_cast<int32_t>(std::floor(frame)), frame);
  // The result is the section index plus the fraction through that section, so 40% through section
  // 2 gives 2.4. Two-point items give the fraction of the whole object instead.
  return position.sectionIndex + position.sectionOffset / position.sectionLength;
}

namespace {

// A frame is a value point when it lies exactly on the start, the end, or a boundary that has its
// own value. The object's end frame counts as the end point.
bool isValuePoint(size_t valueCount, const Render::RenderContext& context) {
  const Render::FramePosition& position = context.position;
  const int32_t boundaries = position.sectionCount - 1;
  int32_t point;
  if (context.frame == context.objectFrames.end) {
    point = position.sectionCount;
  } else if (position.sectionOffset != 0.0 || position.sectionIndex < 0) {
    // Between points, or before the first section, only an item with 0 or 1 values reports true.
    return valueCount < 2;
  } else {
    point = position.sectionIndex;
  }
  if (point == 0 || point == boundaries + 1) return true;
  // A boundary counts only when the item holds at most one value or one value per point. For
  // example, 3 sections (2 boundaries) need 4 values.
  return valueCount <= 1 || valueCount == static_cast<size_t>(boundaries + 2);
}

}  // namespace

bool EffectItemNumber::isValuePointFrame(const Render::RenderContext& context) const {
  return isValuePoint(values.size(), context);
}

bool EffectItemNumber::isValuePointFrameAll(const std::vector<const EffectItemNumber*>& items,
                                            const Render::RenderContext& context) {
  if (items.empty()) return true;
  size_t count = 0;
  for (const EffectItemNumber* item : items) count = std::max(count, item->values.size());
  return isValuePoint(count, context);
}

double EffectItemNumber::applyTimeCurve(double x) const {
  const size_t size = timeCurve.size();
  // The curve is used only when the movement allows time control and the curve holds whole groups
  // of four numbers; otherwise x passes through unchanged.
  if (!movement->timeControl || size < 4 || size % 4 != 0) return x;
  constexpr double kTolerance = 1e-6;
  if (size == 4) {
    const double a = timeCurve[0];
    const double b = timeCurve[1];
    const double c = timeCurve[2];
    const double d = timeCurve[3];
    // Four numbers make one cubic from (0,0) to (1,1) with control points (a,b) and (1-c,1-d).
    // getBezierRate finds the t whose X equals x, and Y is then evaluated at that t.
    const double t = System::getBezierRate(0.0, a, 1.0 - c, 1.0, x, kTolerance);
    return bezier(0.0, b, 1.0 - d, 1.0, t);
  }
  // Anchors (X, Y, H, V): a point with a handle that points forwards from it and backwards into it.
  const size_t anchors = size / 4;
  const auto X = [&](size_t k) { return timeCurve[k * 4]; };
  const auto Y = [&](size_t k) { return timeCurve[k * 4 + 1]; };
  const auto H = [&](size_t k) { return timeCurve[k * 4 + 2]; };
  const auto V = [&](size_t k) { return timeCurve[k * 4 + 3]; };
  size_t k = anchors;
  for (size_t next = 1; next < anchors; ++next) {
    // Finds the first anchor at or beyond x, so segment k runs from anchor k to anchor k+1. An x
    // before the first anchor still uses segment 0, and an x past the last anchor returns the last
    // Y.
    if (x <= X(next)) {
      k = next - 1;
      break;
    }
  }
  if (k == anchors) return Y(anchors - 1);
  // The control points are anchor k plus its handle and anchor k+1 minus its handle, so the
  // handles mirror at each anchor.
  const double t = System::getBezierRate(X(k), X(k) + H(k), X(k + 1) - H(k + 1), X(k + 1), x, kTolerance);
  return bezier(Y(k), Y(k) + V(k), Y(k + 1) - V(k + 1), Y(k + 1), t);
}

int32_t EffectItemNumber::clampValueIndex(int32_t index) const {
  if (values.empty()) {
    throw System::Exception::fromMessage("Effect::EffectItemNumber::clampValueIndex",
                                         "item value index out of range.");
  }
  return std::clamp(index, 0, static_cast<int32_t>(values.size()) - 1);
}

int32_t EffectItemNumber::linkIndex() const {
  if (linkGroup == nullptr) return 0;
  auto found = std::find(linkGroup->begin(), linkGroup->end(), this);
  return found == linkGroup->end() ? 0 : static_cast<int32_t>(found - linkGroup->begin());
}

std::string EffectItemNumber::toString() const {
  int32_t decimals = 0;
  // The number of decimal places comes from scale by powers of ten. For example, scale 100 gives 2
  // places, and the value -5 prints as -0.05.
  for (int32_t s = scale; s >= 10; s /= 10) ++decimals;
  const auto valueText = [decimals](int32_t v) {
    std::string digits = std::to_string(v < 0 ? -static_cast<int64_t>(v) : static_cast<int64_t>(v));
    if (static_cast<int32_t>(digits.size()) < decimals + 1) digits.insert(0, decimals + 1 - digits.size(), '0');
    if (decimals > 0) digits.insert(digits.size() - decimals, 1, '.');
    return v < 0 ? "-" + digits : digits;
  };
  // A no-move item writes only its first value, for example 150 at scale 100 as 1.50. Other items
  // write every value, then the movement name and flags, then optional bar-separated parameters
  // and time curve.
  if (movement == &noMoveMovement()) return valueText(values[clampValueIndex(0)]);
  std::string text;
  for (int32_t v : values) text += valueText(v) + ",";
  text += System::wideToUtf8(movement->name);
  text += "," + std::to_string(flags);
  if (!params.empty()) text += "|" + joinNumbers(params);
  if (!timeCurve.empty()) text += "|" + joinNumbers(timeCurve);
  return text;
}

void EffectItemNumber::fromString(const std::string& text) {
  // Everything is parsed before anything is stored, so a rejected text leaves the item as it was.
  const std::vector<std::string> groups = System::split(text, '|');
  const std::vector<std::string> fields = System::split(groups[0], ',');
  // A single comma field is read as a plain number. The item becomes a one-value no-move item,
  // with its flags and curve cleared.
  if (fields.size() == 1) {
    const double value = System::toDouble(text);
    movement = &noMoveMovement();
    timeCurve.clear();
    flags = 0;
    resizeValues(1);
    setValueAt(value, 0);
    return;
  }
  const int32_t count = static_cast<int32_t>(fields.size()) - 2;
  // The text needs at least one value plus the movement name and flags. For example,
  // "1.5,2,name,0" gives two values; fewer fields throw.
  if (count <= 0) {
    throw System::Exception::fromMessage("Effect::EffectItemNumber::fromString", "invalid effect parameter.");
  }
  const MovementBase& named = findMovement(System::utf8ToWide(fields[count]));
  const auto newFlags = static_cast<uint32_t>(System::toInt(fields[count + 1]));
  std::vector<double> newValues;
  for (int32_t i = 0; i < count; ++i) newValues.push_back(System::toDouble(fields[i]));
  std::vector<double> newParams;
  std::vector<double> newCurve;
  size_t curveGroup = 1;
  // The group after the first bar holds parameters only when the named movement has default
  // parameters; the time curve then comes from the group after it.
  if (!named.defaultParams.empty()) {
    if (groups.size() >= 2) newParams = parseNumbers(groups[1]);
    curveGroup = 2;
  }
  if (named.timeControl && groups.size() > curveGroup) newCurve = parseNumbers(groups[curveGroup]);

  movement = &named;
  timeCurve = std::move(newCurve);
  params = std::move(newParams);
  flags = newFlags;
  resizeValues(count);
  for (int32_t i = 0; i < count; ++i) setValueAt(newValues[i], i);
}

void EffectItemNumber::fromLegacyString(const std::string& value, const std::string& key,
                                        const wchar_t* effectName, bool decimal) {
  const auto& convert = EffectHooks::get().convertTrackValue;
  // The convertTrackValue hook is used only for non-decimal values and only when it is set;
  // otherwise the text is parsed directly.
  if (decimal || !convert) {
    fromString(value);
  } else {
    fromString(convert(value));
  }
}

}  // namespace Effect
