#pragma once

#include <memory>

#include "component/setting/item/EffectItemControl.h"
#include "effect/EffectItemSelectButton.h"
#include "window/control/TextButtonControl.h"

namespace Component {

// A button over the item's part of the row showing the current choice; its click offers the options in a menu.
// A choice is one undo step of the target object.
class EffectItemSelectButtonControl : public EffectItemControl<Effect::EffectItemSelectButton> {
 public:
  EffectItemSelectButtonControl(Window::ControlArea& area, std::shared_ptr<Effect::EffectBase> effect,
                                Effect::EffectItem& item);

  // The value when the list has it, else the list's smallest value.
  void setValue(int32_t value);
  void showMenu();
  void updateValue() override;

  std::unique_ptr<Control::TextButtonControl> button;
};

}  // namespace Component
