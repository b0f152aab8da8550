#pragma once

#include "effect/EffectItem.h"

namespace Effect {

// An integer slider; kind 200 is a hidden integer without a control. Values are stored without clamping.
class EffectItemInteger : public EffectItem {
 public:
  EffectItemInteger(std::vector<EffectItem*>& owner, std::wstring label, int32_t value = 0,
                    uint8_t kind = kInteger);

  void copyValue(const EffectItem& source) override;
  bool equals(const EffectItem& other) const override;
  std::unique_ptr<EffectItem> clone() const override;
  std::string toString() const override;
  void fromString(const std::string& text) override;
  std::shared_ptr<Component::EffectItemBaseControl> createControl(Component::EffectSetting& block,
                                                                  EffectBase& effect) override;

  int32_t value;
  int32_t defaultValue = 0;
  int32_t minimum = 0;
  int32_t maximum = 0;
  const wchar_t* displayText = nullptr;  // shown by the control instead of the number, or null

 protected:
  EffectItemInteger(const EffectItemInteger& other) = default;
};

}  // namespace Effect
