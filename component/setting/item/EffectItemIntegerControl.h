#pragma once

#include <memory>

#include "component/setting/item/EffectItemControl.h"
#include "effect/EffectItemInteger.h"
#include "window/control/SliderInputControl.h"
#include "window/control/TextControl.h"

namespace Component {

// A slider for one whole number of the object (no points, no movement), under a centred label. One slider
// interaction is one undo step of the target object alone.
class EffectItemIntegerControl : public EffectItemControl<Effect::EffectItemInteger> {
 public:
  EffectItemIntegerControl(Window::ControlArea& area, std::shared_ptr<Effect::EffectBase> effect,
                           Effect::EffectItem& item);

  // The slider's change: its value into the item.
  void setValue();
  void updateValue() override;

  std::unique_ptr<Control::TextControl> label;
  std::unique_ptr<Control::SliderInputControl> slider;

 protected:
  // zeroText: shown instead of the number 0 (null: the number).
  EffectItemIntegerControl(Window::ControlArea& area, std::shared_ptr<Effect::EffectBase> effect,
                           Effect::EffectItem& item, const wchar_t* zeroText);
  // What the interaction's undo step records, once at its begin.
  virtual void recordUndo(Undo::UndoService& undo);
  // Writes the value inside the change's section.
  virtual void write(Edit::UpdateSection& section, Edit::Object& object, int32_t value);
};

}  // namespace Component
