#pragma once

#include <memory>

namespace Edit {
class Object;
}
namespace Effect {
class EffectBase;
}

namespace Component {

// One item of one effect of one object: what the colour, text and time-control windows edit. The item belongs to
// the effect, which the record holds, so the pointer stays valid as long as the record does. Empty (no item) means
// no target.
template <class Item>
struct EffectItemTarget {
  std::shared_ptr<Edit::Object> object;
  std::shared_ptr<Effect::EffectBase> effect;
  Item* item = nullptr;

  explicit operator bool() const { return item != nullptr; }
  bool operator==(const EffectItemTarget& other) const {
    return object == other.object && effect == other.effect && item == other.item;
  }
  void clear() { *this = {}; }
};

}  // namespace Component
