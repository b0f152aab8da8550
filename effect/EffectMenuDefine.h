#pragma once

#include <memory>

#include "effect/MenuDefineBase.h"

namespace Edit {
class Object;
}  // namespace Edit

namespace Effect {

class EffectBase;

// An entry of the effect menus: a registered effect or an alias.
class EffectMenuDefine : public Menu::MenuDefineBase {
 public:
  using Menu::MenuDefineBase::MenuDefineBase;

  virtual uint8_t getKind() = 0;
  virtual uint8_t getMedia() = 0;
  virtual uint8_t getType() = 0;
  // Creates an object from the entry at a layer and frame (an edit command).
  virtual void createObject(int32_t layer, int32_t frame) = 0;
  // Adds the entry's effects to an object next to a reference effect, replacing it when asked (an edit command).
  virtual void setEffect(const std::shared_ptr<EffectBase>& reference, const std::shared_ptr<Edit::Object>& object,
                         bool replace) = 0;
  // Whether the effect is an instance of this entry's class.
  virtual bool isSameEffect(const EffectBase& effect);
};

}  // namespace Effect
