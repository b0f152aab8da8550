#pragma once

#include "effect/EffectItemComboFile.h"

namespace Effect {

// A choice among the figures of the shared drawing resources or an SVG file (kinds 13 and 17). Its clone is
// a plain combo-file item with the same list, index and path.
class EffectItemFigureSelect : public EffectItemComboFile {
 public:
  // Starts at the named figure (a name that is no figure throws), or at figure 1 without a name.
  EffectItemFigureSelect(std::vector<EffectItem*>& owner, std::wstring label, const wchar_t* figureName,
                         uint8_t kind = kFigureSelect);

  // The figure names as an option list (values 0, 1, 2 ...), built on first use (EffectHooks).
  static const SharedList& getFigureList();
};

}  // namespace Effect
