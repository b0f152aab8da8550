#pragma once

#include "effect/EffectItemInteger.h"

namespace Effect {

// An integer item whose value is a scene id.
class EffectItemScene : public EffectItemInteger {
 public:
  EffectItemScene(std::vector<EffectItem*>& owner, std::wstring label, int32_t value = 0)
      : EffectItemInteger(owner, std::move(label), value, kScene) {}

  std::unique_ptr<EffectItem> clone() const override {
    return std::unique_ptr<EffectItem>(new EffectItemScene(*this));
  }

 protected:
  EffectItemScene(const EffectItemScene& other) = default;
};

}  // namespace Effect
