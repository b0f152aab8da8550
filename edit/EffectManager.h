#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "effect/EffectItemNumber.h"
#include "system/IniFile.h"

namespace Effect {
class EffectBase;
class EffectDefine;
class EffectService;
}  // namespace Effect

namespace Edit {

class Object;
class Scene;

// The effect chain of an object and the rules by which effects enter, move and leave it:
//   input (kind 1)   : [0] input, [1] its output (kind 2), then filters
//   filter (kind 3)  : filters only
//   control (kind 4) : one control effect
// Refusals throw and leave the chain as it was.
class EffectManager {
 public:
  using EffectPtr = std::shared_ptr<Effect::EffectBase>;
  using ValueMap = Effect::EffectItemNumber::PointValueMap;

  EffectManager();
  virtual ~EffectManager();
  EffectManager(const EffectManager&) = delete;
  EffectManager& operator=(const EffectManager&) = delete;

  // 1..3 inputs of video, audio, both; 4..6 filter objects of the same media; 7 control objects.
  int32_t getObjectType() const;

  // Whether an effect of media `media` fits a first effect of type `type`.
  static bool fits(uint8_t media, uint8_t type);

  // Puts a fresh instance of the definition into the chain by its kind; returns the slot holding it.
  EffectPtr& setEffectByDefine(Effect::EffectDefine& define);
  EffectPtr& setInputEffect(Effect::EffectDefine& define);
  EffectPtr& setOutputEffect(Effect::EffectDefine& define);
  EffectPtr& setFilterEffect(Effect::EffectDefine& define);
  EffectPtr& setControlEffect(Effect::EffectDefine& define);

  // Adds the registered effect with its default settings, sized to the object's sections. A new filter that
  // ended up last moves forward to stand right after `after` (or after the last non-filter).
  EffectPtr addEffect(const std::wstring& name, const Effect::EffectBase* after);
  // As addEffect, but the effect reads its flags and items from the section and is sized to the reference
  // object's sections.
  EffectPtr addEffectFromSection(const std::wstring& name, const System::IniFile::SectionRef& section,
                                 const Object& reference, const Effect::EffectBase* after);
  // After the input was replaced: drops what no longer fits and gives an input its output.
  void fitEffectChain();
  void deleteEffect(const Effect::EffectBase* effect);
  bool canMoveEffectDown(const Effect::EffectBase* effect) const;
  void moveEffectUp(const Effect::EffectBase* effect);
  void moveEffectDown(const Effect::EffectBase* effect);
  // Gives every numeric item of the effect sections + 1 values (fixed-count and two-point items keep theirs).
  static void setSectionNum(Effect::EffectBase& effect, int32_t sections);

  // Replaces to's chain by fresh instances of from's effects with the same values and flags.
  static void copyEffects(const EffectManager& from, EffectManager& to);
  // Every numeric item's value at a frame of the object, with the point index where the movement tells one.
  static ValueMap getItemValuesAt(const std::shared_ptr<Object>& object, const std::shared_ptr<Scene>& scene,
                                  int32_t frame, bool interpolate);
  // The values that the reference object's numeric items hold at point k; keyed by the items of `other`
  // (matched by effect and item position) when given.
  static ValueMap getPointValues(const Object& reference, int32_t point, const EffectManager* other);

  // The index of an effect in the chain, or -1.
  int32_t indexOf(const Effect::EffectBase* effect) const;

  Effect::EffectService* effectService;
  uint8_t controlObject = 0;
  std::vector<EffectPtr> effects;

 protected:
  // The number of sections of the object that carries the chain.
  virtual int32_t getSectionCount() const = 0;

 private:
  EffectPtr makeEffect(Effect::EffectDefine& define) const;
  // A filter just added at the end moves forward past the filters before it until it stands right after
  // `after` (or after the last non-filter).
  void moveNewFilterAfter(const EffectPtr& effect, const Effect::EffectBase* after);
};

}  // namespace Edit
