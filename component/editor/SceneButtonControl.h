#pragma once

#include <memory>

#include "window/control/ButtonControl.h"
#include "window/control/ListItemBase.h"

namespace Edit {
class Scene;
}

namespace Component {

// One row of the scene list: the scene's icon and name. Its order in the list is the scene's display order;
// every scene but scene 0 may be dragged to another place.
class SceneButtonControl : public Control::ButtonControl, public Control::ListItemBase {
 public:
  SceneButtonControl(Control::ListItemControl& list, const std::shared_ptr<Edit::Scene>& scene);

  // Where a row dragged d pixels below its top edge goes: -1 before the previous row, 1 after the next, 0 it
  // stays (integer halves, rounded towards zero).
  static int dragStep(int d, int index, int count, int height, int previousHeight, int nextHeight);

  int getOrder() override;
  void setOrder(int order) override;
  bool canMove() override;

  void procLeftDown(int x, int y) override;
  void procMouseDrag(int dx, int dy) override;
  void procLeftUp(int x, int y) override;
  void procCaptureRelease() override;
  void procMouseHover() override;
  void procContextMenu(int x, int y) override;
  void procPaint() override;

  std::shared_ptr<Edit::Scene> scene;
  bool pressed = false;
  bool menuOpen = false;
};

}  // namespace Component
