#pragma once

#include <memory>

#include "component/setting/item/EffectItemSelectBase.h"
#include "window/control/TextControl.h"

namespace Component {

// A choice among the item's options: a plain label and the value button with its drop-down list. A choice is one
// undo step of the target object, told to the effect.
class EffectItemSelectControl : public EffectItemSelectBase<Effect::EffectItemSelect> {
 public:
  EffectItemSelectControl(Window::ControlArea& area, std::shared_ptr<Effect::EffectBase> effect,
                          Effect::EffectItem& item);

  // The value when the list has it, else the list's smallest value.
  void select(int32_t value) override;
  std::wstring valueText() const override;
  const SharedList* optionList() const override { return item->options; }
  int32_t currentValue() const override { return item->value; }

  // The plain label (the font control's is a button instead).
  std::unique_ptr<Control::TextControl> label;

 protected:
  EffectItemSelectControl(Window::ControlArea& area, std::shared_ptr<Effect::EffectBase> effect,
                          Effect::EffectItem& item, bool buttonLabel);
};

// The font of a text: a select control whose label button offers the font menu.
class EffectItemFontSelectControl : public EffectItemSelectControl {
 public:
  EffectItemFontSelectControl(Window::ControlArea& area, std::shared_ptr<Effect::EffectBase> effect,
                              Effect::EffectItem& item);

  // The font menu, the current font checked; a font without a name in the installed list gives the default.
  void showMenu();
};

}  // namespace Component
