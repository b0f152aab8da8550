#include "component/setting/item/EffectItemCheckControl.h"

#include "edit/Object.h"
#include "window/StyleMetrics.h"

namespace Component {

EffectItemCheckControl::EffectItemCheckControl(Window::ControlArea& area, std::shared_ptr<Effect::EffectBase> effect,
                                               Effect::EffectItem& item)
    : EffectItemControl(area, std::move(effect), item, Window::StyleMetrics::settingItemRowHeight) {
  const int32_t side = Window::StyleMetrics::settingItemRowHeight;
  box = std::make_unique<Control::CheckButtonControl>(*layoutControl, 0, 0, side, 0);
  label = std::make_unique<Control::TextControl>(*layoutControl, side + marginWidth, 0, 0, 0,
                                                 itemLabel(*this->item), 0);
  box->checked = this->item->value;
  box->setOnCheck([this](Control::CheckButtonControl& check) { setValue(check.checked); });
  // A press on the label or the margins toggles as a press on the box does. Nothing may follow the click: the
  // edit's object notification repaints the row, and an effect that reacts to the edit may rebuild the block.
  onClick = [this] { box->onClick(*box); };
}

void EffectItemCheckControl::setValue(bool state) {
  runEdit(true, [&](Edit::UpdateSection& section, const std::shared_ptr<Edit::Object>& object) {
    undo().pushEffectUndoUpdate(effect);
    item->value = state;
    effect->notifyItemEdit(&section, object.get(), effect, *item);
    forEachSameItem(true, [state](Effect::EffectItemCheck& other) { other.value = state; });
  });
}

void EffectItemCheckControl::updateValue() {
  box->checked = item->value;
  box->procPaint();
}

}  // namespace Component
