#pragma once

#include <memory>

#include "component/editor/menu/MenuBase.h"

namespace Edit {
class Object;
class Scene;
}  // namespace Edit

namespace Menu {

// "編集": cursor moves (sub-menu "移動"), the object commands of the current scene, the frame to the clipboard,
// undo and redo, and discarding the media caches. The enablers only grey items: a command run by its key checks
// its own condition, so each does nothing where its item would be grey.
class EditMenu : public MenuBase {
 public:
  using MenuBase::MenuBase;
  void initialize() override;

  // The rules of the focus moves, on a laid-out scene; empty when nothing is to be focused.
  // The next object under the cursor, from the layer below the focused one (when the cursor lies on it) down
  // and around to the top.
  static std::shared_ptr<Edit::Object> nextObjectAtCursor(const Edit::Scene& scene);
  // The object after or before the focused one on its layer.
  static std::shared_ptr<Edit::Object> nextObjectOfLayer(const Edit::Scene& scene);
  static std::shared_ptr<Edit::Object> previousObjectOfLayer(const Edit::Scene& scene);

  // Hides every target when the first is shown, else shows every target.
  static void toggleTargetsVisible();
  // Empties the image and audio caches (after their loaders ran what was queued), closes the open media files
  // and reads the scripts again, in one update section that rebuilds the setting windows.
  static void discardCaches();
};

}  // namespace Menu
