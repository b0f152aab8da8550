#pragma once

#include <cstdint>

#include "component/editor/TimelineView.h"
#include "window/WindowMouse.h"

namespace Edit {
class Scene;
}  // namespace Edit

namespace Component {

class EditLayerObjectControl;

// The object area's context menu and its file drops. Both aim at the layer under the pointer and at the frame
// under it snapped to the nearby object boundaries, the tempo grid (while it is shown) and the cursor, whether
// or not moving objects snaps; a marker line shows that frame until the menu closes or the drag goes.
class EditLayerObjectMenu {
 public:
  EditLayerObjectMenu() = delete;

  // The frame a menu or a drop at x of the object area aims at.
  static int32_t targetFrame(const Edit::Scene& scene, const TimelineView& view, const TempoGrid& grid, int x);
  // A right click at a point: the short menu (add an object or a filter, paste, insert empty frames) over empty
  // space or with Ctrl held, else the edit menu of the selection and of the object under the pointer, then the
  // window menu.
  static void showContextMenu(EditLayerObjectControl& control, int x, int y);
  // Files dragged over a point: accepted when the first is an object alias or a file a source can show.
  static bool dragOver(EditLayerObjectControl& control, int x, int y, const Window::DropData& drop);
  // Files dropped at a point: objects on successive layers from the one under the pointer, as one undo step.
  static bool drop(EditLayerObjectControl& control, int x, int y, const Window::DropData& drop);
  static void dragLeave(EditLayerObjectControl& control);
};

}  // namespace Component
