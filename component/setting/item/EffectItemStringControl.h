#pragma once

#include <memory>

#include "component/setting/item/EffectItemControl.h"
#include "effect/EffectItemString.h"
#include "window/control/EditControl.h"
#include "window/control/TextControl.h"

namespace Component {

// A one-line text beside the item's label. Every change of the text is one undo step of the target object; line
// breaks are never taken, so the value holds none.
class EffectItemStringControl : public EffectItemControl<Effect::EffectItemString> {
 public:
  EffectItemStringControl(Window::ControlArea& area, std::shared_ptr<Effect::EffectBase> effect,
                          Effect::EffectItem& item);

  // The edit box's change: its text into the item.
  void setText();
  void updateValue() override;

  std::unique_ptr<Control::TextControl> label;
  std::unique_ptr<Control::EditControl> edit;
};

}  // namespace Component
