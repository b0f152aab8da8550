#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace Effect {
class EffectBase;
}  // namespace Effect

namespace Edit {

class Object;
class UpdateSection;

// An object's effect chain (the effects themselves, not their values) and the control flag that its first effect
// decides.
class ObjectUndoEffect {
 public:
  void capture(const Object& object);
  void restore(UpdateSection& section, const std::shared_ptr<Object>& object) const;
  static bool commit(ObjectUndoEffect& before, ObjectUndoEffect& after) { return before.effects != after.effects; }

  std::vector<std::shared_ptr<Effect::EffectBase>> effects;
  uint8_t controlObject = 0;
};

}  // namespace Edit
