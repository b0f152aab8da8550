/*
 * Builds one process-wide list of installed font families on first use. Each font item then starts
 * at a named family or at the default family's option value.
 */
#include "effect/EffectItemFontSelect.h"

#include "effect/EffectHooks.h"

namespace Effect {
namespace {

struct FontList {
  EffectItemSelect::SharedList list;
  int32_t defaultIndex = 0;

  FontList() {
    const EffectHooks& hooks = EffectHooks::get();
    std::vector<std::wstring> families;
    if (hooks.fontFamilies) families = hooks.fontFamilies();
    const std::wstring defaultFamily = hooks.defaultFontFamily ? hooks.defaultFontFamily() : std::wstring();
    for (size_t i = 0; i < families.size(); ++i) {
      list.texts.push_back(families[i]);
      list.items.emplace(static_cast<int32_t>(i), list.texts.back().c_str());
      // Records the first family equal to the default name. With no match, or without a
      // defaultFontFamily hook, the index stays 0.
      if (defaultIndex == 0 && families[i] == defaultFamily) defaultIndex = static_cast<int32_t>(i);
    }
    list.updateNameIndex();
  }
};

const FontList& fontList() {
  static const FontList list;
  return list;
}

}  // namespace

EffectItemFontSelect::EffectItemFontSelect(std::vector<EffectItem*>& owner, std::wstring label,
                                           const wchar_t* fontName)
    : EffectItemSelect(owner, std::move(label), 0, &getFontList(), {}, kFontSelect) {
  // A named font is looked up by its text. Without a name, the stored default index is used, which
  // is 0 when the default family is absent.
  value = fontName != nullptr ? options->findValue(fontName) : getDefaultIndex();
}

std::unique_ptr<EffectItem> EffectItemFontSelect::clone() const {
  return std::unique_ptr<EffectItem>(new EffectItemFontSelect(*this));
}

const EffectItemSelect::SharedList& EffectItemFontSelect::getFontList() { return fontList().list; }

int32_t EffectItemFontSelect::getDefaultIndex() { return fontList().defaultIndex; }

}  // namespace Effect
