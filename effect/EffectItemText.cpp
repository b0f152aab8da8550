/*
 * Implements a multi-line text item, its escaped save format and its compact undo records.
 * toString and fromString escape in opposite directions: line breaks become backslash-n and
 * backslashes are doubled. makeDiff trims a before/after pair down to their differing middles plus
 * the shared prefix and suffix lengths, and copyValue puts such a middle back inside the current
 * text. Every full load resets both lengths to 0, so the text counts as whole again.
 */
#include "effect/EffectItemText.h"

#include "system/StringHelper.h"
#include "system/Text.h"

namespace Effect {

EffectItemText::EffectItemText(std::vector<EffectItem*>& owner, std::wstring label, std::wstring text)
    : EffectItem(owner, kText, std::move(label)), text(std::move(text)) {}

void EffectItemText::copyValue(const EffectItem& source) {
  const auto& other = dynamic_cast<const EffectItemText&>(source);
  // A record with no prefix or suffix replaces the whole text.
  if (other.prefixLength == 0 && other.suffixLength == 0) {
    text = other.text;
    return;
  }
  // The lengths are clamped to the current text so that substr stays in range. For example, text
  // "abcXYZ" with prefix 3, suffix 0 and middle "Q" gives "abcQ".
  const size_t prefix = std::min<size_t>(other.prefixLength, text.size());
  const size_t suffix = std::min<size_t>(other.suffixLength, text.size() - prefix);
  text = text.substr(0, prefix) + other.text + text.substr(text.size() - suffix);
}

bool EffectItemText::equals(const EffectItem& other) const {
  return text == dynamic_cast<const EffectItemText&>(other).text;
}

std::unique_ptr<EffectItem> EffectItemText::clone() const {
  return std::unique_ptr<EffectItem>(new EffectItemText(*this));
}

std::string EffectItemText::toString() const {
  std::wstring out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const wchar_t c = text[i];
    if (c == L'\\') {
      out += L"\\\\";
    } else if (c == L'\r') {
      out += L"\\n";
      if (i + 1 < text.size() && text[i + 1] == L'\n') ++i;
    } else if (c == L'\n') {
      out += L"\\n";
    } else {
      out += c;
    }
  }
  return System::wideToUtf8(out);
}

void EffectItemText::fromString(const std::string& value) {
  const std::wstring in = System::utf8ToWide(value);
  std::wstring out;
  out.reserve(in.size());
  for (size_t i = 0; i < in.size(); ++i) {
    // A lone trailing backslash is kept as it is.
    if (in[i] != L'\\' || i + 1 == in.size()) {
      out += in[i];
      continue;
    }
    const wchar_t next = in[++i];
    if (next == L'\\') {
      out += L'\\';
    } else if (next == L'n') {
      out += L'\n';
    } else {
      out += L'\\';
      out += next;
    }
  }
  text = std::move(out);
  prefixLength = 0;
  suffixLength = 0;
}

void EffectItemText::fromLegacyString(const std::string& value, const std::string& key, const wchar_t* effectName,
                                      bool decimal) {
  if (key != "text") {
    fromString(value);
    return;
  }
  std::u16string units;
  units.reserve(value.size() / 4);
  // Each group of four hex digits gives one unit, low byte first; a trailing group shorter than
  // four digits is ignored.
  for (size_t i = 0; i + 4 <= value.size(); i += 4) {
    const int low = System::toInt(value.substr(i, 2), 16);
    const int high = System::toInt(value.substr(i + 2, 2), 16);
    units += static_cast<char16_t>(low | (high << 8));
  }
  text = System::utf16ToWide(units);
  prefixLength = 0;
  suffixLength = 0;
}

std::shared_ptr<Component::EffectItemBaseControl> EffectItemText::createControl(Component::EffectSetting& block,
                                                                                EffectBase& effect) {
  return makeControl(block, effect);
}

void EffectItemText::makeDiff(EffectItemText& before, EffectItemText& after) {
  const std::wstring& a = before.text;
  const std::wstring& b = after.text;
  size_t prefix = 0;
  while (prefix < a.size() && prefix < b.size() && a[prefix] == b[prefix]) ++prefix;
  // Equal texts leave both items untouched, with their lengths as they were.
  if (prefix == a.size() && prefix == b.size()) return;
  size_t suffix = 0;
  // The suffix is limited to what remains after the prefix so the two never overlap. For example,
  // "aa" to "aaa" gives prefix 2, suffix 0, and middles "" and "a".
  while (suffix < a.size() - prefix && suffix < b.size() - prefix &&
         a[a.size() - 1 - suffix] == b[b.size() - 1 - suffix]) {
    ++suffix;
  }
  for (EffectItemText* item : {&before, &after}) {
    item->prefixLength = static_cast<int32_t>(prefix);
    item->suffixLength = static_cast<int32_t>(suffix);
    item->text = item->text.substr(prefix, item->text.size() - prefix - suffix);
  }
}

}  // namespace Effect
