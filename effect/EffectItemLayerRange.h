#pragma once

#include "effect/EffectItemInteger.h"

namespace Effect {

// An integer item whose value is how many layers below a control object it acts on.
class EffectItemLayerRange : public EffectItemInteger {
 public:
  EffectItemLayerRange(std::vector<EffectItem*>& owner, std::wstring label, int32_t value = 0)
      : EffectItemInteger(owner, std::move(label), value, kLayerRange) {}

  std::unique_ptr<EffectItem> clone() const override {
    return std::unique_ptr<EffectItem>(new EffectItemLayerRange(*this));
  }

 protected:
  EffectItemLayerRange(const EffectItemLayerRange& other) = default;
};

}  // namespace Effect
