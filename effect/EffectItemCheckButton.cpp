/*
 * A check item drawn as a button over part of a row. Its value handling is inherited from the
 * check item, with kind kCheckButton.
 */
#include "effect/EffectItemCheckButton.h"

namespace Effect {

EffectItemCheckButton::EffectItemCheckButton(std::vector<EffectItem*>& owner, std::wstring label, bool value,
                                             float left, float right)
    : EffectItemCheck(owner, std::move(label), value, kCheckButton), left(left), right(right) {}

std::unique_ptr<EffectItem> EffectItemCheckButton::clone() const {
  return std::unique_ptr<EffectItem>(new EffectItemCheckButton(*this));
}

std::shared_ptr<Component::EffectItemBaseControl> EffectItemCheckButton::createControl(
    Component::EffectSetting& block, EffectBase& effect) {
  // Unlike the check box, hasControl is not consulted: the button always asks the factory for its
  // control.
  return makeControl(block, effect);
}

}  // namespace Effect
