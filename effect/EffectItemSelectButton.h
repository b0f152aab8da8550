#pragma once

#include "effect/EffectItemSelect.h"

namespace Effect {

// A choice shown as a row of buttons between the left and right fractions of its setting row.
class EffectItemSelectButton : public EffectItemSelect {
 public:
  EffectItemSelectButton(std::vector<EffectItem*>& owner, std::wstring label, int32_t value,
                         const SharedList* options, float left, float right,
                         std::shared_ptr<const SharedList> sharedOptions = {});

  std::unique_ptr<EffectItem> clone() const override;

  float left;
  float right;

 protected:
  EffectItemSelectButton(const EffectItemSelectButton& other) = default;
};

}  // namespace Effect
