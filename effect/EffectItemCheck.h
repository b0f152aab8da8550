#pragma once

#include "effect/EffectItem.h"

namespace Effect {

// A check box.
class EffectItemCheck : public EffectItem {
 public:
  EffectItemCheck(std::vector<EffectItem*>& owner, std::wstring label, bool value = false,
                  uint8_t kind = kCheck);

  void copyValue(const EffectItem& source) override;
  bool equals(const EffectItem& other) const override;
  std::unique_ptr<EffectItem> clone() const override;
  std::string toString() const override;
  void fromString(const std::string& text) override;
  std::shared_ptr<Component::EffectItemBaseControl> createControl(Component::EffectSetting& block,
                                                                  EffectBase& effect) override;

  bool value;
  // Cleared and set by the effect's updateItemVisible to hide or show the check box.
  bool hasControl = true;

 protected:
  EffectItemCheck(const EffectItemCheck& other) = default;
};

}  // namespace Effect
