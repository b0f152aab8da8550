/*
 * A mask chooser. The label button opens a menu offering a file and the project's scenes; figure
 * choices arrive through select. Every choice goes through change, which pushes the effect's undo
 * state, applies the choice, and matches the linked scene-length check's hasControl to whether a
 * scene is chosen. If that match changes anything, it asks for a rebuild; it then refreshes the
 * text. valueText uses figureIndex and sceneId to tell file, figure and scene apart.
 */
#include "component/setting/item/EffectItemMaskSelectControl.h"

#include "component/setting/item/FileNamePart.h"
#include "component/setting/item/SceneMenu.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "edit/UpdateSection.h"
#include "effect/EffectItemCheck.h"
#include "plugin/input/InputService.h"
#include "window/dialog/FileDialogs.h"
#include "window/menu/PopupMenu.h"

namespace Component {

EffectItemMaskSelectControl::EffectItemMaskSelectControl(Window::ControlArea& area,
                                                         std::shared_ptr<Effect::EffectBase> effect,
                                                         Effect::EffectItem& item)
    : EffectItemSelectBase(area, std::move(effect), item) {
  addLabelButton([this] { showMenu(); });
  // Brings the linked check in line with the current choice before the first display; the result
  // is not used here.
  updateLinkedItem();
  updateValue();
}

bool EffectItemMaskSelectControl::updateLinkedItem() {
  Effect::EffectItemCheck* linked = item->fitSceneLength;
  // A scene is chosen when sceneId is 0 or more.
  const bool shown = item->sceneId >= 0;
  // With no linked check, or one already in line, nothing changes and false is returned.
  if (!linked || linked->hasControl == shown) return false;
  linked->hasControl = shown;
  return true;
}

void EffectItemMaskSelectControl::change(const std::function<void()>& apply) {
  runEdit(true, [&](Edit::UpdateSection& section, const std::shared_ptr<Edit::Object>&) {
    undo().pushEffectUndoUpdate(effect);
    apply();
    // The rebuild comes at the section's end, after this control is done with itself.
    if (updateLinkedItem()) section.setRebuildFlags();
    updateValue();
  });
}

void EffectItemMaskSelectControl::select(int32_t value) {
  change([&] { item->setSelectIndex(value); });
}

void EffectItemMaskSelectControl::updateFile(const std::wstring& path) {
  // An empty path changes nothing and records no undo step.
  if (path.empty()) return;
  change([&] { item->setFilePath(path); });
}

void EffectItemMaskSelectControl::setScene(int32_t sceneId) {
  change([&] { item->setScene(sceneId); });
}

void EffectItemMaskSelectControl::showMenu() {
  Window::PopupMenu menu;
  menu.insertItem(L"ファイルから選択", [this] {
    std::wstring path = item->path;
    // The dialog starts at the item's path and filters for image files; cancelling it changes
    // nothing.
    if (Dialog::showOpenFileDialog(path, Plugin::InputService::imageFileFilter())) updateFile(path);
  });
  const std::vector<std::shared_ptr<Edit::Scene>> scenes = editService().project.getSceneItemList();
  // A separator is added only when there are scenes to list below the file entry.
  if (!scenes.empty()) menu.insertSeparator();
  insertSceneItems(menu, scenes, item->sceneId, [this](int32_t id) { setScene(id); });
  menu.show();
}

std::wstring EffectItemMaskSelectControl::valueText() const {
  // With neither a figure nor a scene chosen, the mask is a file, shown by its file name part.
  if (item->figureIndex < 0 && item->sceneId < 0) return fileNamePart(item->path);
  if (item->sceneId < 0) {
    // A figure shows its translated text, or nothing when the list is absent or lacks that index.
    return item->figures && item->figures->hasValue(item->figureIndex)
               ? Effect::translateEffect(item->figures->getText(item->figureIndex))
               : L"";
  }
  // Otherwise the chosen scene's name.
  return editService().project.getSceneName(item->sceneId);
}

}  // namespace Component
