#pragma once

#include <memory>
#include <string>

#include "component/setting/item/EffectItemSelectBase.h"
#include "effect/EffectItemComboFile.h"

namespace Component {

// A choice among the item's options or a file (figure choices too): the label button opens the file dialog. A
// choice or a file is one undo step of the target object, told to the effect; a chosen option clears the file.
class EffectItemComboFileControl : public EffectItemSelectBase<Effect::EffectItemComboFile> {
 public:
  EffectItemComboFileControl(Window::ControlArea& area, std::shared_ptr<Effect::EffectBase> effect,
                             Effect::EffectItem& item);

  void select(int32_t value) override;
  // A chosen or dropped file (its leading path variable expanded); an empty path changes nothing.
  void updateFile(const std::wstring& path) override;
  std::wstring valueText() const override;
  const SharedList* optionList() const override { return item->options; }
  int32_t currentValue() const override { return item->index; }
};

}  // namespace Component
