/*
 * Offers the figure names from EffectHooks as a combo-file choice. The constructor hands the base
 * the shared list and an SVG file filter, then moves the index to the named figure.
 */
#include "effect/EffectItemFigureSelect.h"

#include "effect/EffectHooks.h"

namespace Effect {

EffectItemFigureSelect::EffectItemFigureSelect(std::vector<EffectItem*>& owner, std::wstring label,
                                               const wchar_t* figureName, uint8_t kind)
    : EffectItemComboFile(owner, kind, std::move(label), &getFigureList(), L"SvgFile (*.svg)\0*.svg\0\0", 1) {
  if (figureName != nullptr) index = options->findValue(figureName);
}

const EffectItemComboFile::SharedList& EffectItemFigureSelect::getFigureList() {
  static SharedList figures;
  // The lambda runs once, on the first call; if the figureNames hook is unset then, the list stays
  // empty from then on.
  static const bool built = [] {
    const auto& names = EffectHooks::get().figureNames;
    if (names) {
      int32_t value = 0;
      for (const std::wstring& name : names()) figures.addItem(value++, name);
    }
    return true;
  }();
  (void)built;
  return figures;
}

}  // namespace Effect
