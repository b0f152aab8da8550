#pragma once

#include <memory>

#include "component/setting/item/EffectItemControl.h"
#include "effect/EffectItemCheck.h"
#include "window/control/CheckButtonControl.h"
#include "window/control/TextControl.h"

namespace Component {

// A check box with the item's label beside it; a press anywhere on the row toggles it. A change is one undo step
// and reaches the same item of the other selected objects.
class EffectItemCheckControl : public EffectItemControl<Effect::EffectItemCheck> {
 public:
  EffectItemCheckControl(Window::ControlArea& area, std::shared_ptr<Effect::EffectBase> effect,
                         Effect::EffectItem& item);

  void setValue(bool state);
  void updateValue() override;

  std::unique_ptr<Control::CheckButtonControl> box;
  std::unique_ptr<Control::TextControl> label;
};

}  // namespace Component
