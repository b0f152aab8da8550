#pragma once

#include "component/editor/menu/MenuBase.h"

namespace Edit {
class FileHistory;
}  // namespace Edit

namespace Menu {

// "ファイル": new, open, the recent and the backed-up projects, save, save as, export through each output plug-in,
// save and exit, exit. The project flows are the edit service's, the export the output service's.
class FileMenu : public MenuBase {
 public:
  using MenuBase::MenuBase;
  void initialize() override;

  // Asks before a modified project is discarded (once, before the dialog), then opens the chosen file.
  static void openProject();
  // Opens entry index of a list (asking inside the loader). A listed file that no longer exists leaves the list,
  // after the loader has said it is missing.
  static void openListedProject(Edit::FileHistory& list, int index);
  // Saves, then closes the main window as the user's close does. A save that failed or was cancelled keeps the
  // editor open (the error is shown), so a modified project is never lost on the way out.
  static void saveAndExit();
  // Closes the main window as the user's close does, which asks before a modified project is discarded.
  static void exit();
};

}  // namespace Menu
