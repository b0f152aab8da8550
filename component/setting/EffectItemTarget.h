#pragma once

#include <memory>

namespace Edit {
class Object;
}  // namespace Edit

namespace Effect {
class EffectBase;
}  // namespace Effect

namespace Component {

// One item of one effect of one object: what the colour, text and time-control setting windows edit. The object
// and the effect are held, so the item (owned by the effect) lives as long as the target does.
template <class Item>
struct EffectItemTarget {
  std::shared_ptr<Edit::Object> object;
  std::shared_ptr<Effect::EffectBase> effect;
  Item* item = nullptr;

  explicit operator bool() const { return object && effect && item != nullptr; }
  void reset() { *this = {}; }
};

}  // namespace Component
