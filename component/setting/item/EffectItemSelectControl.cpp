/*
 * Implements the list-choice control and its font variant. The plain control adds a label on the
 * button-body brush and uses the base's drop-down list, whose pick calls select. select records
 * undo, keeps the value within the options, tells the effect and recaptions the button. The font
 * variant builds no plain label; its label button opens the font menu instead. A pick there is
 * mapped back to a value in the font list and sent through the same select.
 */
#include "component/setting/item/EffectItemSelectControl.h"

#include "component/editor/menu/ListPopupMenu.h"
#include "edit/Object.h"
#include "effect/EffectItemFontSelect.h"
#include "media/draw/FontDefine.h"
#include "window/StyleBrushSet.h"
#include "window/menu/PopupMenu.h"

namespace Component {

EffectItemSelectControl::EffectItemSelectControl(Window::ControlArea& area, std::shared_ptr<Effect::EffectBase> effect,
                                                 Effect::EffectItem& item)
    : EffectItemSelectControl(area, std::move(effect), item, false) {}

EffectItemSelectControl::EffectItemSelectControl(Window::ControlArea& area, std::shared_ptr<Effect::EffectBase> effect,
                                                 Effect::EffectItem& item, bool buttonLabel)
    : EffectItemSelectBase(area, std::move(effect), item) {
  // With buttonLabel true no label is made here; the font control adds its label button in its own
  // constructor.
  if (!buttonLabel) {
    label = std::make_unique<Control::TextControl>(*layoutControl, 0, 0, headerWidth, 0, itemLabel(*this->item), 1);
    label->backgroundBrush = brushes.buttonBody.get();
    innerArea.updateLayout();
  }
  updateValue();
}

void EffectItemSelectControl::select(int32_t value) {
  runEdit(true, [&](Edit::UpdateSection& section, const std::shared_ptr<Edit::Object>& object) {
    undo().pushEffectUndoUpdate(effect);
    // A value the options no longer hold falls back to the list's first value, so the item never
    // keeps an unknown choice.
    item->value = item->options->hasValue(value) ? value : item->options->firstValue();
    effect->notifyItemEdit(&section, object.get(), effect, *item);
    updateValue();
  });
}

std::wstring EffectItemSelectControl::valueText() const { return item->getItemText(item->value); }

EffectItemFontSelectControl::EffectItemFontSelectControl(Window::ControlArea& area,
                                                         std::shared_ptr<Effect::EffectBase> effect,
                                                         Effect::EffectItem& item)
    : EffectItemSelectControl(area, std::move(effect), item, true) {
  // The label button's click opens the font menu rather than the drop-down list.
  addLabelButton([this] { showMenu(); });
}

void EffectItemFontSelectControl::showMenu() {
  const Effect::EffectItemSelect::SharedList& fonts = Effect::EffectItemFontSelect::getFontList();
  Window::PopupMenu menu;
  Menu::insertFontMenu(
      menu,
      [this, &fonts](Media::FontDefine& font) {
        // A named font found in the font list selects its value there. An unnamed or unlisted font
        // selects the default index, which select still checks against the options.
        select(!font.name.empty() && fonts.contains(font.name) ? fonts.findValue(font.name)
                                                               : Effect::EffectItemFontSelect::getDefaultIndex());
      },
      fonts.getText(item->value));
  menu.show();
}

}  // namespace Component
