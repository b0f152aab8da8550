/*
 * A slider for a control object's layer range, built on the integer control with "---" shown for
 * zero. Its undo step records the object's layer range rather than the effect. Each write also
 * requests a relayout and marks the object's layer row.
 */
#include "component/setting/item/EffectItemLayerRangeControl.h"

#include "edit/Object.h"
#include "edit/Scene.h"
#include "edit/UpdateSection.h"

namespace Component {

EffectItemLayerRangeControl::EffectItemLayerRangeControl(Window::ControlArea& area,
                                                         std::shared_ptr<Effect::EffectBase> effect,
                                                         Effect::EffectItem& item)
    : EffectItemIntegerControl(area, std::move(effect), item, L"---") {}

void EffectItemLayerRangeControl::recordUndo(Undo::UndoService& undo) {
  // The target object's layer range is taken once, at the start of the slider interaction.
  undo.pushObjectUndoLayerRange(targetObject());
}

void EffectItemLayerRangeControl::write(Edit::UpdateSection& section, Edit::Object& object, int32_t value) {
  item->value = value;
  // The row's cache of layer ranges is rebuilt by the relayout at the section's end.
  section.relayout = true;
  // Marks the object's layer row so the relayout picks up the new range.
  section.scene->markRow(object.layer, false, false, true);
}

}  // namespace Component
