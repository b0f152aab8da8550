/*
 * Adds a file choice to a select item: the label button opens a file dialog starting at the item's
 * path, and a chosen path replaces the selection. A list choice and a file each make one undo step
 * that notifies the effect and redraws the value. The shown text is the path's file name part
 * while the index is negative, else the translated option text or empty.
 */
#include "component/setting/item/EffectItemComboFileControl.h"

#include "component/setting/item/FileNamePart.h"
#include "edit/Object.h"
#include "system/FileName.h"
#include "window/dialog/FileDialogs.h"

namespace Component {

EffectItemComboFileControl::EffectItemComboFileControl(Window::ControlArea& area,
                                                       std::shared_ptr<Effect::EffectBase> effect,
                                                       Effect::EffectItem& item)
    : EffectItemSelectBase(area, std::move(effect), item) {
  addLabelButton([this] {
    std::wstring path = this->item->path;
    if (Dialog::showOpenFileDialog(path, this->item->fileFilter)) updateFile(path);
  });
  updateValue();
}

void EffectItemComboFileControl::select(int32_t value) {
  runEdit(true, [&](Edit::UpdateSection& section, const std::shared_ptr<Edit::Object>& object) {
    undo().pushEffectUndoUpdate(effect);
    item->setSelectIndex(value);
    effect->notifyItemEdit(&section, object.get(), effect, *item);
    updateValue();
  });
}

void EffectItemComboFileControl::updateFile(const std::wstring& path) {
  // An empty path is ignored and opens no undo step.
  if (path.empty()) return;
  runEdit(true, [&](Edit::UpdateSection& section, const std::shared_ptr<Edit::Object>& object) {
    undo().pushEffectUndoUpdate(effect);
    item->path = System::FileName::getExpandedPath(path);
    // Index -1 marks the item as holding a file rather than an option, which valueText checks.
    item->index = -1;
    effect->notifyItemEdit(&section, object.get(), effect, *item);
    updateValue();
  });
}

std::wstring EffectItemComboFileControl::valueText() const {
  if (item->index < 0) return fileNamePart(item->path);
  return item->options->hasValue(item->index) ? Effect::translateEffect(item->options->getText(item->index)) : L"";
}

}  // namespace Component
