#pragma once

#include <memory>

#include "component/setting/item/EffectItemControl.h"
#include "effect/EffectItemText.h"
#include "window/control/EditControl.h"
#include "window/control/EditScrollBarControl.h"

namespace Component {

// A multi-line text with its scroll bar, four rows high, without a label. Every change is one undo step, told to
// the effect and to the text window; the undo and redo keys step through this item's own edits. The box shows
// the item's text again whenever it differs (an edit made elsewhere, undo, the text window).
class EffectItemTextControl : public EffectItemControl<Effect::EffectItemText> {
 public:
  EffectItemTextControl(Window::ControlArea& area, std::shared_ptr<Effect::EffectBase> effect,
                        Effect::EffectItem& item);

  // The edit box's change: its text into the item.
  void setText();
  void updateValue() override;
  void procPaint() override;

  std::unique_ptr<Control::EditControl> edit;
  std::unique_ptr<Control::EditScrollBarControl> scrollBar;

 private:
  // Takes the item's text when it differs from the box's.
  void reread();
};

}  // namespace Component
