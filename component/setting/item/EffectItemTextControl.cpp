/*
 * Edits a multi-line text item in a four-row box with a scroll bar. Each change in the box calls
 * setText, which flags the section for a text refresh, records undo, keeps the item's line endings
 * and notifies the effect. Undo and redo keys go to handleTextUndoKey for this item. Every repaint
 * calls reread, which reloads the box only when the item's text, with its line ends turned to line
 * feeds, differs from the box's text.
 */
#include "component/setting/item/EffectItemTextControl.h"

#include "component/setting/text/TextUndoKey.h"
#include "edit/Object.h"
#include "edit/UpdateSection.h"
#include "window/StyleBrushSet.h"
#include "window/StyleMetrics.h"

namespace Component {

EffectItemTextControl::EffectItemTextControl(Window::ControlArea& area, std::shared_ptr<Effect::EffectBase> effect,
                                             Effect::EffectItem& item)
    : EffectItemControl(area, std::move(effect), item, 4 * Window::StyleMetrics::settingItemRowHeight) {
  const int bar = Window::StyleMetrics::scrollBarSize;
  edit = std::make_unique<Control::EditControl>(*layoutControl, 0, -bar);
  edit->backgroundBrush = brushes.grouping.get();
  edit->setGroup(takeFocusGroup());
  edit->onChange = [this](Control::EditControl&) { setText(); };
  // Keys go to handleTextUndoKey with this item; its result is what onKey returns.
  edit->onKey = [this](Control::EditControl&, int key) { return handleTextUndoKey(undo(), *this->item, key); };
  scrollBar = std::make_unique<Control::EditScrollBarControl>(*edit, *layoutControl, -bar, bar);
  scrollBar->backgroundBrush = brushes.grouping.get();
  innerArea.updateLayout();
  reread();
}

void EffectItemTextControl::setText() {
  runEdit(true, [this](Edit::UpdateSection& section, const std::shared_ptr<Edit::Object>& object) {
    // refreshText is what makes the text setting window's section refresh reload its target.
    section.refreshText = true;
    undo().pushEffectUndoUpdate(effect);
    // The box's text takes on the line endings the item already used, so an item with CR LF lines
    // keeps CR LF even though the box holds line feeds.
    item->text = Control::EditControl::withLineEndsOf(edit->text, item->text);
    effect->notifyItemEdit(&section, object.get(), effect, *item);
  });
}

void EffectItemTextControl::reread() {
  // The box holds line feeds: an item of CR LF lines is not new to it.
  if (edit->text == Control::EditControl::toLineFeeds(item->text)) return;
  edit->text = item->text;
  edit->updateTextLayout();
  edit->updateScroll();
}

void EffectItemTextControl::updateValue() { procPaint(); }

void EffectItemTextControl::procPaint() {
  // Every difference counts, not only one of length: an edit elsewhere may keep the text's length.
  reread();
  EffectItemControl::procPaint();
}

}  // namespace Component
