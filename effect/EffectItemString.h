/*
 * Declares a single-line text item that holds one wide string and overrides the copy, compare,
 * clone, save, load and control hooks of EffectItem.
 */
#pragma once

#include "effect/EffectItem.h"

namespace Effect {

// A one-line text (kinds 5, 100 and 101).
class EffectItemString : public EffectItem {
 public:
  // kind defaults to kString; other kinds reuse the same storage and behaviour.
  EffectItemString(std::vector<EffectItem*>& owner, std::wstring label, std::wstring text = {},
                   uint8_t kind = kString);

  void copyValue(const EffectItem& source) override;
  bool equals(const EffectItem& other) const override;
  std::unique_ptr<EffectItem> clone() const override;
  std::string toString() const override;
  void fromString(const std::string& text) override;
  std::shared_ptr<Component::EffectItemBaseControl> createControl(Component::EffectSetting& block,
                                                                  EffectBase& effect) override;

  std::wstring text;

 protected:
  // Protected, so outside code copies through clone, which keeps the dynamic type.
  EffectItemString(const EffectItemString& other) = default;
};

}  // namespace Effect
