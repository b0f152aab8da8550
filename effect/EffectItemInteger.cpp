/*
 * Stores a plain 32-bit integer item written as decimal digits. The hidden kind gets no control.
 */
#include "effect/EffectItemInteger.h"
#include "system/StringHelper.h"

namespace Effect {

EffectItemInteger::EffectItemInteger(std::vector<EffectItem*>& owner, std::wstring label, int32_t value,
                                     uint8_t kind)
    : EffectItem(owner, kind, std::move(label)), value(value) {}

void EffectItemInteger::copyValue(const EffectItem& source) {
  // The default and limits are copied along with the value, but equals compares only the value.
  const auto& other = dynamic_cast<const EffectItemInteger&>(source);
  value = other.value;
  defaultValue = other.defaultValue;
  minimum = other.minimum;
  maximum = other.maximum;
}

bool EffectItemInteger::equals(const EffectItem& other) const {
  return value == dynamic_cast<const EffectItemInteger&>(other).value;
}

std::unique_ptr<EffectItem> EffectItemInteger::clone() const {
  return std::unique_ptr<EffectItem>(new EffectItemInteger(*this));
}

std::string EffectItemInteger::toString() const { return std::to_string(value); }

// The parsed number is stored as it is, with no check against minimum or maximum.
void EffectItemInteger::fromString(const std::string& text) { value = System::toInt(text); }

std::shared_ptr<Component::EffectItemBaseControl> EffectItemInteger::createControl(
    Component::EffectSetting& block, EffectBase& effect) {
  // An empty pointer means no control is built for the hidden kind.
  if (kind == kHiddenInteger) return {};
  return makeControl(block, effect);
}

}  // namespace Effect
