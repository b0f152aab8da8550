#include "component/setting/item/EffectItemCheckButtonControl.h"

#include "window/StyleMetrics.h"

namespace Component {

EffectItemCheckButtonControl::EffectItemCheckButtonControl(Window::ControlArea& area,
                                                           std::shared_ptr<Effect::EffectBase> effect,
                                                           Effect::EffectItem& item)
    : EffectItemControl(area, std::move(effect), item, Window::StyleMetrics::settingItemRowHeight) {
  button = std::make_unique<Control::CheckTextButtonControl>(*layoutControl, 0, 0, 0, 0);
  button->caption = itemLabel(*this->item);
  button->checked = this->item->value;
  button->setOnCheck([this](Control::CheckButtonControl& check) { setValue(check.checked); });
  // The edit's object notification repaints the window, this row included; nothing here may follow the click, as
  // an effect that reacts to the edit may rebuild the block.
  onClick = [this] { button->onClick(*button); };
  setSpan(this->item->left, this->item->right);
}

void EffectItemCheckButtonControl::setValue(bool state) {
  runEdit(true, [&](Edit::UpdateSection&, const std::shared_ptr<Edit::Object>&) {
    undo().pushEffectUndoUpdate(effect);
    item->value = state;
  });
}

void EffectItemCheckButtonControl::updateValue() {
  button->checked = item->value;
  button->procPaint();
}

}  // namespace Component
