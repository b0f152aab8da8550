#pragma once

#include <functional>

#include "window/menu/RootMenu.h"

namespace Window {

// A context menu: its own root, so its command ids start at 40000 for every new menu. Built on the stack of the
// handler that shows it: construct, insert items (and sub-menus with BaseMenu), show, destroy.
class PopupMenu : public RootMenu {
 public:
  PopupMenu();
  ~PopupMenu();

  // Shows the menu at the pointer and waits for the choice; afterClose runs whether or not an item was chosen,
  // before the chosen item's callback. Through the modal-prompt seam, so tests choose.
  void show(std::function<void()> afterClose = {});

  // The screen point where the last context menu opened; dialogs opened by its command open there.
  static int menuPointX();
  static int menuPointY();
  // True while the callback of a chosen context-menu item runs.
  static bool isCommandRunning();
};

}  // namespace Window
