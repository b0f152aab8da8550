/*
 * A button item with no value: copying only checks the source's class, any two buttons compare
 * equal, the text form is empty and any text read is ignored. Its control comes from the installed
 * factory.
 */
#include "effect/EffectItemButton.h"

namespace Effect {

EffectItemButton::EffectItemButton(std::vector<EffectItem*>& owner, std::wstring label, Action action, float left,
                                   float right)
    : EffectItem(owner, kButton, std::move(label)), action(std::move(action)), left(left), right(right) {}

// The cast is kept only for its check: a source of another class throws std::bad_cast, as the base
// declares for every item.
void EffectItemButton::copyValue(const EffectItem& source) { (void)dynamic_cast<const EffectItemButton&>(source); }

bool EffectItemButton::equals(const EffectItem& other) const { return true; }

std::unique_ptr<EffectItem> EffectItemButton::clone() const {
  return std::unique_ptr<EffectItem>(new EffectItemButton(*this));
}

std::string EffectItemButton::toString() const { return {}; }

void EffectItemButton::fromString(const std::string& text) {}

std::shared_ptr<Component::EffectItemBaseControl> EffectItemButton::createControl(Component::EffectSetting& block,
                                                                                  EffectBase& effect) {
  return makeControl(block, effect);
}

}  // namespace Effect
