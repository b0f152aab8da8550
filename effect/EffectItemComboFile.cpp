/*
 * An item that either picks an option from a shared list or holds a file path; index -1 marks that
 * the path is in force. setSelectIndex picks an option and clears the path. setting a path expands
 * its variables and sets index to -1. The text form is the option's text or the path, and reading
 * text tries the option list first.
 */
#include "effect/EffectItemComboFile.h"

#include <stdexcept>

#include "system/StringHelper.h"
#include "system/FileName.h"
#include "system/Text.h"

namespace Effect {

EffectItemComboFile::EffectItemComboFile(std::vector<EffectItem*>& owner, uint8_t kind, std::wstring label,
                                         const SharedList* options, const wchar_t* fileFilter, int32_t index)
    : EffectItem(owner, kind, std::move(label)), options(options), fileFilter(fileFilter), index(index) {}

void EffectItemComboFile::copyValue(const EffectItem& source) {
  const auto& other = dynamic_cast<const EffectItemComboFile&>(source);
  index = other.index;
  path = other.path;
}

bool EffectItemComboFile::equals(const EffectItem& other) const {
  const auto& item = dynamic_cast<const EffectItemComboFile&>(other);
  return index == item.index && path == item.path;
}

std::unique_ptr<EffectItem> EffectItemComboFile::clone() const {
  return std::unique_ptr<EffectItem>(new EffectItemComboFile(*this));
}

std::string EffectItemComboFile::toString() const {
  // With index -1 the path is saved; otherwise the option's text is saved, not its number.
  if (index == -1) return System::wideToUtf8(path);
  return System::wideToUtf8(options->getText(index));
}

void EffectItemComboFile::fromString(const std::string& text) {
  const std::wstring wide = System::utf8ToWide(text);
  // Option text wins over a path. A text that is neither an option nor contains a dot, such as the
  // empty text, leaves the item unchanged.
  if (options->contains(wide)) {
    setSelectIndex(options->findValue(wide));
  } else if (!wide.empty() && wide.find(L'.') != std::wstring::npos) {
    path = wide;
    System::FileName::expandVariable(path);
    index = -1;
  }
}

void EffectItemComboFile::fromLegacyString(const std::string& value, const std::string& key,
                                           const wchar_t* effectName, bool decimal) {
  // Values of at most two characters are first tried as option numbers, such as "3". A failure
  // raised as std::logic_error falls through to the text forms.
  if (value.size() <= 2) {
    try {
      setSelectIndex(System::toInt(value));
      return;
    } catch (const std::logic_error&) {
      // not a number: read as an option text or a path
    }
  }
  fromString(value);
}

std::shared_ptr<Component::EffectItemBaseControl> EffectItemComboFile::createControl(
    Component::EffectSetting& block, EffectBase& effect) {
  return makeControl(block, effect);
}

const std::wstring* EffectItemComboFile::getFilePath() const { return &path; }

void EffectItemComboFile::setFilePath(const std::wstring& newPath) {
  if (newPath.empty()) return;
  path = newPath;
  // Variables in the path are expanded in place before it is stored, as in fromString.
  System::FileName::expandVariable(path);
  index = -1;
}

void EffectItemComboFile::setSelectIndex(int32_t value) {
  path.clear();
  // A value the list lacks falls back to the first value; for example, "99" on a list without 99
  // selects the first option.
  index = options->hasValue(value) ? value : options->firstValue();
}

}  // namespace Effect
