#pragma once

#include <memory>

#include "component/editor/ComponentWindow.h"
#include "component/editor/ListenerGuard.h"
#include "edit/EditService.h"
#include "system/EventService.h"
#include "window/control/ListItemControl.h"
#include "window/control/TitleHeaderControl.h"

namespace Edit {
class Scene;
}

namespace Component {

// The scene list: one row (SceneButtonControl) per scene of the project in display order. A click makes a
// scene current, a vertical drag reorders the scenes, and an exchange file or a media file dropped on the window
// becomes a new scene. One process-wide instance (System::Service).
class SceneListComponent : public ComponentWindow, public Edit::EditInstance, public Event::EventInstance {
 public:
  SceneListComponent();
  ~SceneListComponent() override;

  // Rows for the project's scenes anew, in display order.
  void rebuild();
  void addSceneButton(const std::shared_ptr<Edit::Scene>& scene);

  void procContextMenu(int x, int y) override;
  bool procDragOver(int x, int y, Window::DropData& drop) override;
  bool procDrop(int x, int y, Window::DropData& drop) override;

  Control::TitleHeaderControl header;
  Control::ListItemControl list;

 private:
  ListenerGuard guard_;
};

}  // namespace Component
