#pragma once

#include <string>
#include <vector>

#include "component/editor/menu/MenuBase.h"
#include "edit/EditService.h"
#include "edit/FrameZoom.h"
#include "render/RenderInstance.h"

namespace Window {
class WindowClient;
}  // namespace Window

namespace Menu {

// "表示": a toggle per docked window (the media explorers in a sub-menu of their own), the preview's and the
// timeline's zoom, the grids and view toggles, and play or stop. The window items are the window service's
// clients when the menu is built: every component window exists by then and none is made later.
class DisplayMenu : public MenuBase, public Edit::EditInstance, public Render::RenderInstance {
 public:
  using MenuBase::MenuBase;
  void initialize() override;

  // The caption of an explorer's item: the name of the bookmark of its current folder, else the window's
  // caption (translated).
  static std::wstring explorerItemText(const Window::WindowClient& explorer);
  // One step along the zoom table from the current scene's zoom (a value outside the table counts as before the
  // first entry), applied by the timeline window around the cursor frame.
  void stepTimelineZoom(int steps);
  // One step along the "PreviewZoom" list from the zoom the preview shows.
  static void stepPreviewZoom(int direction);
  // Plays the current scene from the cursor, or stops it while it plays.
  static void togglePlayback();
};

}  // namespace Menu
