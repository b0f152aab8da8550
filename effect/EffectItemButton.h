#pragma once

#include <functional>

#include "effect/EffectItem.h"

namespace Effect {

// A push button between the left and right fractions of its setting row. It has no value: copies change
// nothing, every two buttons are equal and the text form is empty.
class EffectItemButton : public EffectItem {
 public:
  using Action = std::function<void(Component::EffectItemBaseControl& control)>;

  EffectItemButton(std::vector<EffectItem*>& owner, std::wstring label, Action action, float left = 0.0f,
                   float right = 1.0f);

  void copyValue(const EffectItem& source) override;
  bool equals(const EffectItem& other) const override;
  std::unique_ptr<EffectItem> clone() const override;
  std::string toString() const override;
  void fromString(const std::string& text) override;
  std::shared_ptr<Component::EffectItemBaseControl> createControl(Component::EffectSetting& block,
                                                                  EffectBase& effect) override;

  Action action;  // run by the control when pressed, with the control
  float left;
  float right;

 protected:
  EffectItemButton(const EffectItemButton& other) = default;
};

}  // namespace Effect
