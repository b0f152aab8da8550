#pragma once

#include "component/setting/item/EffectItemIntegerControl.h"

namespace Component {

// The layer range of a control object: how many layers below it the object acts on, 0 ("---") for all of them.
// A slider interaction is one undo step of the object's layer range; each change lays the row out again.
class EffectItemLayerRangeControl : public EffectItemIntegerControl {
 public:
  EffectItemLayerRangeControl(Window::ControlArea& area, std::shared_ptr<Effect::EffectBase> effect,
                              Effect::EffectItem& item);

 protected:
  void recordUndo(Undo::UndoService& undo) override;
  void write(Edit::UpdateSection& section, Edit::Object& object, int32_t value) override;
};

}  // namespace Component
