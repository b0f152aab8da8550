#pragma once

#include <functional>
#include <memory>
#include <string>

#include "component/setting/item/EffectItemSelectBase.h"
#include "effect/EffectItemMaskSelect.h"

namespace Component {

// A mask: a figure from the list, an image file or a scene of the project (the label button's menu). Each change
// is one undo step of the target object. The item's linked check (stretching a scene mask) has a row only while a
// scene is chosen; a change that shows or hides it rebuilds the blocks.
class EffectItemMaskSelectControl : public EffectItemSelectBase<Effect::EffectItemMaskSelect> {
 public:
  EffectItemMaskSelectControl(Window::ControlArea& area, std::shared_ptr<Effect::EffectBase> effect,
                              Effect::EffectItem& item);

  void select(int32_t value) override;
  void updateFile(const std::wstring& path) override;
  void setScene(int32_t sceneId);
  // "ファイルから選択" and the project's scenes other than the root and the shown one.
  void showMenu();
  std::wstring valueText() const override;
  const SharedList* optionList() const override { return item->figures; }
  int32_t currentValue() const override { return item->figureIndex; }

 private:
  // Brings the linked check's row in line with the choice; true when it changed.
  bool updateLinkedItem();
  // One change: an undo step, the change, the linked row, the value shown.
  void change(const std::function<void()>& apply);
};

}  // namespace Component
