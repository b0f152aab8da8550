/*
 * Edits a file item's path. choose opens the open-file dialog at the current path and hands the
 * result to updateFile. updateFile makes one edit: it pushes the effect's undo state, writes the
 * expanded path, and tells the effect, passing a clone of the item as it was. valueText shows the
 * file name part of the path, or a caption when there is no file.
 */
#include "component/setting/item/EffectItemFileControl.h"

#include <memory>

#include "component/setting/item/FileNamePart.h"
#include "edit/Object.h"
#include "system/FileName.h"
#include "system/TranslateService.h"
#include "window/dialog/FileDialogs.h"

namespace Component {

EffectItemFileControl::EffectItemFileControl(Window::ControlArea& area, std::shared_ptr<Effect::EffectBase> effect,
                                             Effect::EffectItem& item)
    : EffectItemLabelValueControl(area, std::move(effect), item) {
  // Fills the value label at once, so the row shows the current file from the start.
  updateValue();
}

void EffectItemFileControl::updateFile(const std::wstring& path) {
  runEdit(true, [&](Edit::UpdateSection& section, const std::shared_ptr<Edit::Object>& object) {
    // The undo state is taken before the path changes.
    undo().pushEffectUndoUpdate(effect);
    // The effect gets the path it had too: a file it refuses leaves it that one.
    const std::unique_ptr<Effect::EffectItem> previous = item->clone();
    item->path = System::FileName::getExpandedPath(path);
    effect->notifyItemEdit(&section, object.get(), effect, *item, previous.get());
    updateValue();
  });
}

void EffectItemFileControl::choose() {
  std::wstring path = item->path;
  if (Dialog::showOpenFileDialog(path, item->getFileFilter())) {
    updateFile(path);
  } else if (item->allowEmpty) {
    updateFile(L"");
  }
}

std::wstring EffectItemFileControl::valueText() const {
  using Translate::TranslateService;
  if (!item->path.empty()) return fileNamePart(item->path);
  return TranslateService::translate(TranslateService::Kind::Message, item->emptyCaption ? item->emptyCaption : L"未選択");
}

}  // namespace Component
