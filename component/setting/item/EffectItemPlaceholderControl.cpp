/*
 * Builds a placeholder row for an item that has no editing control: a header-wide label from the
 * item and, past the margin, a fixed note. Nothing in the row is wired to change the item.
 */
#include "component/setting/item/EffectItemPlaceholderControl.h"

#include "effect/EffectItem.h"
#include "window/StyleBrushSet.h"
#include "window/StyleMetrics.h"

namespace Component {

EffectItemPlaceholderControl::EffectItemPlaceholderControl(Window::ControlArea& area,
                                                           std::shared_ptr<Effect::EffectBase> effect,
                                                           Effect::EffectItem& item)
    : EffectItemBaseControl(area, std::move(effect), Window::StyleMetrics::settingItemRowHeight), item(&item) {
  label = std::make_unique<Control::TextControl>(*layoutControl, 0, 0, headerWidth, 0, itemLabel(item), 1);
  note = std::make_unique<Control::TextControl>(*layoutControl, headerWidth + marginWidth, 0, 0, 0, kNote, 2);
  // The disabled text brush sets the note apart from the editable values in other rows.
  note->textBrush = brushes.textDisable.get();
}

}  // namespace Component
