/*
 * Places one text button over the item's part of the row, captioned with the item's label, and
 * runs the item's action with this control when an action is set. Setting no onClick keeps the row
 * itself unclickable.
 */
#include "component/setting/item/EffectItemButtonControl.h"

#include "window/StyleMetrics.h"

namespace Component {

EffectItemButtonControl::EffectItemButtonControl(Window::ControlArea& area, std::shared_ptr<Effect::EffectBase> effect,
                                                 Effect::EffectItem& item)
    : EffectItemControl(area, std::move(effect), item, Window::StyleMetrics::settingItemRowHeight) {
  button = std::make_unique<Control::TextButtonControl>(*layoutControl, 0, 0, 0, 0, 0);
  button->caption = itemLabel(*this->item);
  button->onClick = [this](Control::ButtonControl&) {
    if (this->item->action) this->item->action(*this);
  };
  setSpan(this->item->left, this->item->right);
}

}  // namespace Component
