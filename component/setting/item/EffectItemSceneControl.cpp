/*
 * Shows and sets an item that refers to a scene. The label's choose builds a popup from the
 * project's scene list through insertSceneItems. A pick goes through setValue, which records undo,
 * stores the id, notifies the effect and redraws the caption. valueText turns the stored id back
 * into a caption.
 */
#include "component/setting/item/EffectItemSceneControl.h"

#include "component/setting/SettingToolTip.h"
#include "component/setting/item/SceneMenu.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "system/TranslateService.h"
#include "window/menu/PopupMenu.h"

namespace Component {

EffectItemSceneControl::EffectItemSceneControl(Window::ControlArea& area, std::shared_ptr<Effect::EffectBase> effect,
                                               Effect::EffectItem& item)
    : EffectItemLabelValueControl(area, std::move(effect), item) {
  // Fills the caption from the item's current id before the control is first painted.
  updateValue();
}

void EffectItemSceneControl::setValue(int32_t sceneId) {
  runEdit(true, [&](Edit::UpdateSection& section, const std::shared_ptr<Edit::Object>& object) {
    // The undo state is pushed before the id changes, so the step restores the old id.
    undo().pushEffectUndoUpdate(effect);
    item->value = sceneId;
    effect->notifyItemEdit(&section, object.get(), effect, *item);
    updateValue();
  });
}

void EffectItemSceneControl::choose() {
  const std::vector<std::shared_ptr<Edit::Scene>> scenes = editService().project.getSceneItemList();
  // An empty scene list gets a hint under the cursor instead of an empty menu.
  if (scenes.empty()) {
    showHintBelowCursor(L"シーンを追加すると表示されます");
    return;
  }
  Window::PopupMenu menu;
  insertSceneItems(menu, scenes, item->value, [this](int32_t id) { setValue(id); });
  menu.show();
}

std::wstring EffectItemSceneControl::valueText() const {
  using Translate::TranslateService;
  if (item->value == 0) return TranslateService::translate(TranslateService::Kind::Message, L"未選択");
  const std::wstring name = editService().project.getSceneName(item->value);
  // A scene with an empty name shows its generated default name instead.
  return name.empty() ? Edit::Scene::makeDefaultName(item->value) : name;
}

}  // namespace Component
