/*
 * A boolean item saved as "1" or "0", whose control is made only while hasControl is set.
 */
#include "effect/EffectItemCheck.h"
#include "system/StringHelper.h"

namespace Effect {

EffectItemCheck::EffectItemCheck(std::vector<EffectItem*>& owner, std::wstring label, bool value, uint8_t kind)
    : EffectItem(owner, kind, std::move(label)), value(value) {}

void EffectItemCheck::copyValue(const EffectItem& source) {
  value = dynamic_cast<const EffectItemCheck&>(source).value;
}

bool EffectItemCheck::equals(const EffectItem& other) const {
  return value == dynamic_cast<const EffectItemCheck&>(other).value;
}

std::unique_ptr<EffectItem> EffectItemCheck::clone() const {
  return std::unique_ptr<EffectItem>(new EffectItemCheck(*this));
}

std::string EffectItemCheck::toString() const { return value ? "1" : "0"; }

// Any non-zero integer reads as true; for example "2" gives true and is saved back as "1".
void EffectItemCheck::fromString(const std::string& text) { value = System::toInt(text) != 0; }

std::shared_ptr<Component::EffectItemBaseControl> EffectItemCheck::createControl(Component::EffectSetting& block,
                                                                                 EffectBase& effect) {
  // While the box is hidden, the value is still saved, compared and copied.
  if (!hasControl) return {};
  return makeControl(block, effect);
}

}  // namespace Effect
