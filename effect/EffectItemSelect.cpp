/*
 * Implements drop-down items and the option lists behind them. A SharedList keeps two indexes:
 * items maps each value to its text in ascending value order, and names maps each text back to a
 * value and is filled again after every insertion. EffectItemSelect stores only the chosen value.
 * It goes through its options list to turn that value into text for saving, to turn text back into
 * a value when loading, and to get the translated text for display.
 */
#include "effect/EffectItemSelect.h"

#include <stdexcept>

#include "effect/EffectTranslate.h"
#include "system/StringHelper.h"
#include "system/Text.h"

namespace Effect {

EffectItemSelect::SharedList::SharedList(std::initializer_list<std::pair<int32_t, const wchar_t*>> options) {
  // emplace keeps the first text for a repeated value. The name index is filled once, after all
  // options are in, rather than once per option.
  for (const auto& [value, text] : options) items.emplace(value, text);
  updateNameIndex();
}

std::shared_ptr<EffectItemSelect::SharedList> EffectItemSelect::SharedList::create() {
  return std::make_shared<SharedList>();
}

void EffectItemSelect::SharedList::addItem(int32_t value, const std::wstring& text) {
  // The text is stored in the list before its pointer is taken, and appending to a std::list moves
  // no element, so the pointer kept in items stays valid as more texts are added.
  texts.push_back(text);
  setItem(value, texts.back().c_str());
}

void EffectItemSelect::SharedList::setItem(int32_t value, const wchar_t* text) {
  items.emplace(value, text);
  updateNameIndex();
}

void EffectItemSelect::SharedList::updateNameIndex() {
  // Walks items in ascending value order, and emplace never overwrites, so a text shared by values
  // 2 and 5 maps to 2. Entries already in names stay, so the index is only added to here, not
  // rebuilt from empty.
  for (const auto& [value, text] : items) names.emplace(text, value);
}

int32_t EffectItemSelect::SharedList::findValue(const std::wstring& text) const {
  auto found = names.find(text);
  if (found == names.end()) throw std::out_of_range("invalid unordered_map<K, T> key");
  return found->second;
}

bool EffectItemSelect::SharedList::contains(const std::wstring& text) const { return names.count(text) != 0; }

const wchar_t* EffectItemSelect::SharedList::getText(int32_t value) const {
  auto found = items.find(value);
  if (found == items.end()) throw std::out_of_range("invalid map<K, T> key");
  return found->second;
}

size_t EffectItemSelect::SharedList::NameHash::operator()(const std::wstring& text) const {
  uint64_t hash = 0xcbf29ce484222325ull;
  const auto mix = [&hash](uint8_t byte) {
    hash ^= byte;
    hash *= 0x100000001b3ull;
  };
  // Each unit returned by wideToUtf16 feeds two rounds of the mix, low byte first, so a one-unit
  // text runs four steps fewer than a three-unit one.
  for (char16_t unit : System::wideToUtf16(text)) {
    mix(static_cast<uint8_t>(unit & 0xff));
    mix(static_cast<uint8_t>(unit >> 8));
  }
  return static_cast<size_t>(hash);
}

EffectItemSelect::EffectItemSelect(std::vector<EffectItem*>& owner, std::wstring label, int32_t value,
                                   const SharedList* options, std::shared_ptr<const SharedList> sharedOptions,
                                   uint8_t kind)
    : EffectItem(owner, kind, std::move(label)),
      options(options),
      value(value),
      sharedOptions(std::move(sharedOptions)) {}

void EffectItemSelect::copyValue(const EffectItem& source) {
  value = dynamic_cast<const EffectItemSelect&>(source).value;
}

bool EffectItemSelect::equals(const EffectItem& other) const {
  return value == dynamic_cast<const EffectItemSelect&>(other).value;
}

std::unique_ptr<EffectItem> EffectItemSelect::clone() const {
  return std::unique_ptr<EffectItem>(new EffectItemSelect(*this));
}

// getText throws std::out_of_range when value is not an option, so saving an item whose value is
// unlisted throws instead of writing text.
std::string EffectItemSelect::toString() const { return System::wideToUtf8(options->getText(value)); }

void EffectItemSelect::fromString(const std::string& text) {
  const std::wstring wide = System::utf8ToWide(text);
  // contains is checked first because findValue would throw; unknown text leaves the value
  // unchanged, with no exception.
  if (options->contains(wide)) value = options->findValue(wide);
}

void EffectItemSelect::fromLegacyString(const std::string& text, const std::string& key, const wchar_t* effectName,
                                        bool decimal) {
  // Legacy files store the option's number for short values.
  if (text.size() <= 2) {
    // Only texts of one or two characters are tried as numbers. For example, "3" becomes value 3
    // when 3 is listed, and otherwise the list's lowest value (0 for an empty list). A
    // std::logic_error from toInt falls through to a lookup by option text.
    try {
      const int32_t number = System::toInt(text);
      value = options->hasValue(number) ? number : options->firstValue();
      return;
    } catch (const std::logic_error&) {
      // not a number: read as an option text
    }
  }
  fromString(text);
}

std::shared_ptr<Component::EffectItemBaseControl> EffectItemSelect::createControl(Component::EffectSetting& block,
                                                                                  EffectBase& effect) {
  return makeControl(block, effect);
}

const wchar_t* EffectItemSelect::getItemText(int32_t value) const {
  // Throws like toString for an unlisted value; translateEffect receives the stored option text.
  return translateEffect(options->getText(value));
}

}  // namespace Effect
