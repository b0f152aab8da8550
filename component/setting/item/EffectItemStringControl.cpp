/*
 * Edits a single-line string item with a label and an edit box. The box takes the item's text when
 * the control is built. Each change in the box calls setText, which records undo and copies the
 * box's text into the item. updateValue pushes the item's text back into the box and repaints it.
 */
#include "component/setting/item/EffectItemStringControl.h"

#include "window/StyleBrushSet.h"
#include "window/StyleMetrics.h"

namespace Component {

EffectItemStringControl::EffectItemStringControl(Window::ControlArea& area, std::shared_ptr<Effect::EffectBase> effect,
                                                 Effect::EffectItem& item)
    : EffectItemControl(area, std::move(effect), item, Window::StyleMetrics::settingItemRowHeight) {
  label = std::make_unique<Control::TextControl>(*layoutControl, 0, 0, headerWidth, 0, itemLabel(*this->item), 0);
  edit = std::make_unique<Control::EditControl>(*layoutControl, headerWidth + marginWidth, 0);
  edit->backgroundBrush = brushes.grouping.get();
  // Each typed character must match this pattern, which rejects CR and LF.
  edit->inputPattern = std::wregex(L"[^\\r\\n]");
  edit->setGroup(takeFocusGroup());
  edit->onChange = [this](Control::EditControl&) { setText(); };
  innerArea.updateLayout();
  // The layout is updated before the text goes in, and the text layout and scroll are recomputed
  // afterwards.
  edit->text = this->item->text;
  edit->updateTextLayout();
  edit->updateScroll();
}

void EffectItemStringControl::setText() {
  runEdit(true, [this](Edit::UpdateSection&, const std::shared_ptr<Edit::Object>&) {
    // Undo state is recorded before the item's text is overwritten.
    undo().pushEffectUndoUpdate(effect);
    item->text = edit->text;
  });
}

void EffectItemStringControl::updateValue() {
  edit->text = item->text;
  edit->updateTextLayout();
  edit->updateScroll();
  edit->procPaint();
}

}  // namespace Component
