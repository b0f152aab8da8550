#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace Edit {
class Scene;
}
namespace Window {
class BaseMenu;
}

namespace Component {

// Appends one entry per scene, its name as caption, the scene whose id is current checked; the chosen entry runs
// choose with its scene's id (the scene and mask controls' scene menus).
void insertSceneItems(Window::BaseMenu& menu, const std::vector<std::shared_ptr<Edit::Scene>>& scenes,
                      int32_t current, const std::function<void(int32_t sceneId)>& choose);

}  // namespace Component
