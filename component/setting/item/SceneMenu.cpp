/*
 * Fills a menu with one entry per scene. Each entry's callback holds its own copy of choose and
 * the scene id, so it can still run after this function has returned.
 */
#include "component/setting/item/SceneMenu.h"

#include "edit/Scene.h"
#include "window/menu/BaseMenu.h"

namespace Component {

void insertSceneItems(Window::BaseMenu& menu, const std::vector<std::shared_ptr<Edit::Scene>>& scenes,
                      int32_t current, const std::function<void(int32_t sceneId)>& choose) {
  for (const std::shared_ptr<Edit::Scene>& scene : scenes) {
    const int32_t id = scene->id;
    const Window::MenuItem entry = menu.insertItem(scene->name.c_str(), [choose, id] { choose(id); });
    if (id == current) menu.checkItem(entry, true);
  }
}

}  // namespace Component
