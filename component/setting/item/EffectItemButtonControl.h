#pragma once

#include <memory>

#include "component/setting/item/EffectItemControl.h"
#include "effect/EffectItemButton.h"
#include "window/control/TextButtonControl.h"

namespace Component {

// A push button captioned with the item's label over the item's part of the row; a click runs the item's action
// (which does its own editing). Only the button reacts: the row is not clickable.
class EffectItemButtonControl : public EffectItemControl<Effect::EffectItemButton> {
 public:
  EffectItemButtonControl(Window::ControlArea& area, std::shared_ptr<Effect::EffectBase> effect,
                          Effect::EffectItem& item);

  std::unique_ptr<Control::TextButtonControl> button;
};

}  // namespace Component
