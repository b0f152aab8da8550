/*
 * Builds a button-row select item: it hands kSelectButton to the select base as the kind and keeps
 * the left and right fractions. clone copies all fields, including the option pointer and the
 * shared list handle.
 */
#include "effect/EffectItemSelectButton.h"

namespace Effect {

EffectItemSelectButton::EffectItemSelectButton(std::vector<EffectItem*>& owner, std::wstring label, int32_t value,
                                               const SharedList* options, float left, float right,
                                               std::shared_ptr<const SharedList> sharedOptions)
    : EffectItemSelect(owner, std::move(label), value, options, std::move(sharedOptions), kSelectButton),
      left(left),
      right(right) {}

std::unique_ptr<EffectItem> EffectItemSelectButton::clone() const {
  return std::unique_ptr<EffectItem>(new EffectItemSelectButton(*this));
}

}  // namespace Effect
