#pragma once

#include "effect/EffectItemSelect.h"

namespace Effect {

// A choice among the installed font families.
class EffectItemFontSelect : public EffectItemSelect {
 public:
  // A null font name selects the default family; a name that is not installed throws (findValue).
  EffectItemFontSelect(std::vector<EffectItem*>& owner, std::wstring label, const wchar_t* fontName);

  std::unique_ptr<EffectItem> clone() const override;

  // The process-wide font list, built on first use from the installed families (EffectHooks): option values
  // 0, 1, 2 ... in the families' order.
  static const SharedList& getFontList();
  // The option value of the default family; 0 when it is not installed.
  static int32_t getDefaultIndex();

 protected:
  EffectItemFontSelect(const EffectItemFontSelect& other) = default;
};

}  // namespace Effect
