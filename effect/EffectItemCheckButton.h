#pragma once

#include "effect/EffectItemCheck.h"

namespace Effect {

// A toggle button that shares its setting row with other buttons: left and right are its horizontal extent
// as fractions of the row.
class EffectItemCheckButton : public EffectItemCheck {
 public:
  EffectItemCheckButton(std::vector<EffectItem*>& owner, std::wstring label, bool value, float left, float right);

  std::unique_ptr<EffectItem> clone() const override;
  std::shared_ptr<Component::EffectItemBaseControl> createControl(Component::EffectSetting& block,
                                                                  EffectBase& effect) override;

  float left;
  float right;

 protected:
  EffectItemCheckButton(const EffectItemCheckButton& other) = default;
};

}  // namespace Effect
