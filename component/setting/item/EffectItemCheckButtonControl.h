#pragma once

#include <memory>

#include "component/setting/item/EffectItemControl.h"
#include "effect/EffectItemCheckButton.h"
#include "window/control/CheckTextButtonControl.h"

namespace Component {

// A toggle button captioned with the item's label over the item's part of the row. A change is one undo step of
// the target object alone; the effect is not notified.
class EffectItemCheckButtonControl : public EffectItemControl<Effect::EffectItemCheckButton> {
 public:
  EffectItemCheckButtonControl(Window::ControlArea& area, std::shared_ptr<Effect::EffectBase> effect,
                               Effect::EffectItem& item);

  void setValue(bool state);
  void updateValue() override;

  std::unique_ptr<Control::CheckTextButtonControl> button;
};

}  // namespace Component
