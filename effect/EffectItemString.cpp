/*
 * Implements a single-line text item whose value is the whole wide string. Saving converts it to
 * UTF-8 and loading converts it back, with no escaping in either direction.
 */
#include "effect/EffectItemString.h"

#include "system/Text.h"

namespace Effect {

EffectItemString::EffectItemString(std::vector<EffectItem*>& owner, std::wstring label, std::wstring text,
                                   uint8_t kind)
    : EffectItem(owner, kind, std::move(label)), text(std::move(text)) {}

void EffectItemString::copyValue(const EffectItem& source) {
  // A dynamic_cast to a reference throws std::bad_cast when the source is not a string item, so
  // copyValue and equals need items of this family.
  text = dynamic_cast<const EffectItemString&>(source).text;
}

bool EffectItemString::equals(const EffectItem& other) const {
  return text == dynamic_cast<const EffectItemString&>(other).text;
}

std::unique_ptr<EffectItem> EffectItemString::clone() const {
  return std::unique_ptr<EffectItem>(new EffectItemString(*this));
}

std::string EffectItemString::toString() const { return System::wideToUtf8(text); }

void EffectItemString::fromString(const std::string& value) { text = System::utf8ToWide(value); }

std::shared_ptr<Component::EffectItemBaseControl> EffectItemString::createControl(Component::EffectSetting& block,
                                                                                  EffectBase& effect) {
  return makeControl(block, effect);
}

}  // namespace Effect
