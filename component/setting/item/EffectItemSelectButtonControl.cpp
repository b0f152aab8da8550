/*
 * Shows a select-button item as one button across the item's left-to-right range. A click opens a
 * popup menu of the options with the current value checked. A pick goes through setValue, which
 * records undo, stores a listed value and recaptions the button.
 */
#include "component/setting/item/EffectItemSelectButtonControl.h"

#include "edit/Object.h"
#include "window/StyleMetrics.h"
#include "window/menu/PopupMenu.h"

namespace Component {

EffectItemSelectButtonControl::EffectItemSelectButtonControl(Window::ControlArea& area,
                                                             std::shared_ptr<Effect::EffectBase> effect,
                                                             Effect::EffectItem& item)
    : EffectItemControl(area, std::move(effect), item, Window::StyleMetrics::settingItemRowHeight) {
  button = std::make_unique<Control::TextButtonControl>(*layoutControl, 0, 0, 0, 0, 0);
  button->onClick = [this](Control::ButtonControl&) { showMenu(); };
  // The item's own left and right bounds set which part of the row the button covers.
  setSpan(this->item->left, this->item->right);
  updateValue();
}

void EffectItemSelectButtonControl::setValue(int32_t value) {
  runEdit(true, [&](Edit::UpdateSection&, const std::shared_ptr<Edit::Object>&) {
    undo().pushEffectUndoUpdate(effect);
    // A value that is not among the options is replaced by the list's first value; with options 0,
    // 1 and 2, a request for 7 stores 0.
    item->value = item->options->hasValue(value) ? value : item->options->firstValue();
    updateValue();
  });
}

void EffectItemSelectButtonControl::showMenu() {
  Window::PopupMenu menu;
  for (const auto& [value, text] : item->options->items) {
    const Window::MenuItem entry = menu.insertItem(item->getItemText(value), [this, value = value] { setValue(value); });
    // Checking the entry that matches the stored value marks the current choice in the menu.
    if (value == item->value) menu.checkItem(entry, true);
  }
  menu.show();
}

void EffectItemSelectButtonControl::updateValue() {
  button->caption = item->getItemText(item->value);
  button->procPaint();
}

}  // namespace Component
