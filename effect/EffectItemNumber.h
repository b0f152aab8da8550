#pragma once

#include <functional>
#include <initializer_list>
#include <unordered_map>

#include "effect/EffectItem.h"
#include "render/FramePosition.h"

namespace Render {
class RenderContext;
}  // namespace Render

namespace Effect {

class MovementBase;
class MovementDefine;
class EffectItemNumber;

// Number items that move together as one 3-D point (X, Y, Z), owned by their effect.
using LinkedItems = std::vector<EffectItemNumber*>;
// Links the items in order and returns the group, which the effect keeps as long as the items.
[[nodiscard]] std::unique_ptr<LinkedItems> makeLinkedItems(std::initializer_list<EffectItemNumber*> items);

// A numeric parameter. Values are exact integers in units of the step (value x scale), one per object point or
// a fixed number of them; the movement turns them into the value at any frame.
class EffectItemNumber : public EffectItem {
 public:
  enum Flag : uint32_t { kAccelerate = 1, kDecelerate = 2, kTwoPoint = 4 };
  // The point index that addresses every value at once.
  static constexpr int32_t kAllPoints = 100000000;

  // A value to store for an item when a section is split or a point is set: the value in user units and the
  // point index it belongs to (-1: none).
  struct PointValue {
    double value = 0.0;
    int32_t pointIndex = -1;
  };
  using PointValueMap = std::unordered_map<const EffectItemNumber*, PointValue>;
  using MovementListHook = std::function<void(std::vector<MovementDefine*>& movements)>;

  // Starts with one value, the default, under the registry's no-move movement.
  EffectItemNumber(std::vector<EffectItem*>& owner, std::wstring label, double defaultValue, double minimum,
                   double maximum, double step);

  void copyValue(const EffectItem& source) override;
  bool equals(const EffectItem& other) const override;
  std::unique_ptr<EffectItem> clone() const override;
  std::string toString() const override;
  // Malformed text throws and leaves the item exactly as it was.
  void fromString(const std::string& text) override;
  void fromLegacyString(const std::string& value, const std::string& key, const wchar_t* effectName,
                        bool decimal) override;
  std::shared_ptr<Component::EffectItemBaseControl> createControl(Component::EffectSetting& block,
                                                                  EffectBase& effect) override;

  // Movement and value count.
  // Stores a movement with a fixed value count, cutting or extending the list with the default.
  void setMovement(const MovementBase* newMovement);
  // The movement's value count, or 2 with kTwoPoint, or pointCount. Shrinking removes values before the last,
  // growing repeats the last. Returns the new size.
  int32_t resizeValues(int32_t pointCount);
  // After the movement changed: the flags follow the movement's settings, then the default curve and
  // parameters are copied.
  void applyMovement(const Render::ObjectFrames& object);
  // The parameters; replaced first by the movement's defaults when their counts differ.
  const std::vector<double>& getMovementParams();
  // The same for readers on render threads: the movement's defaults are answered without storing them.
  const std::vector<double>& getMovementParams() const;

  // Writers. Values are rounded to the step (halves away from zero); setValue, addValue and setValueAt clamp
  // them to the limits, insertPoint and setPointValue do not.
  // Writes the value of one point (kAllPoints: every value) of an object, as an anchor drag does.
  void setValue(int32_t pointIndex, const Render::ObjectFrames& object, double value);
  // Adds to the addressed values; true when any changed.
  bool addValue(int32_t pointIndex, const Render::ObjectFrames& object, double delta);
  // Stores a value at a value index; an index outside the list does nothing.
  void setValueAt(double value, int32_t valueIndex);
  // Inserts a value for a new point after the given section's first point.
  void insertPoint(int32_t sectionIndex, const PointValueMap* map = nullptr);
  // Sets one point's value from the map, or to the default.
  void setPointValue(int32_t pointIndex, const PointValueMap* map = nullptr);

  // Values at a frame.
  double getValue(const Render::RenderContext& context) const;
  double getValueAt(const Render::RenderContext& context, double frame) const;
  // Section index plus the offset's fraction of the section (the whole object with kTwoPoint).
  double getSectionPosition(const Render::RenderContext& context, double frame) const;
  // Whether the context's frame lies on a stored value point.
  bool isValuePointFrame(const Render::RenderContext& context) const;
  static bool isValuePointFrameAll(const std::vector<const EffectItemNumber*>& items,
                                   const Render::RenderContext& context);
  // The progress shaped by the time-control curve (unchanged when the movement has none).
  double applyTimeCurve(double progress) const;

  // The index limited to the list; an empty list throws "item value index out of range.".
  int32_t clampValueIndex(int32_t index) const;
  // The value at a value index (clamped) in user units.
  double valueAt(int32_t index) const { return values[clampValueIndex(index)] / static_cast<double>(scale); }
  // The value in step units, rounded and clamped to the limits.
  int32_t toStepValue(double value) const;
  // This item's position in its link group (0 without one).
  int32_t linkIndex() const;

  std::vector<int32_t> values;
  int32_t defaultValue;
  int32_t minimum;
  int32_t maximum;
  int32_t scale;
  const MovementBase* movement = nullptr;
  std::vector<double> timeCurve;
  std::vector<double> params;
  uint32_t flags = 0;
  const LinkedItems* linkGroup = nullptr;
  MovementListHook movementListHook;
  bool hasControl = true;
  const wchar_t* displayText = nullptr;

 protected:
  EffectItemNumber(const EffectItemNumber& other) = default;

 private:
  // The frame position that the movement receives for a frame of the object.
  Render::FramePosition positionAt(const Render::ObjectFrames& object, int32_t frame, double frameD) const;
  // The value index that a point index addresses, or -1 when it addresses none.
  int32_t pointValueIndex(int32_t pointIndex, const Render::ObjectFrames& object) const;
};

}  // namespace Effect
