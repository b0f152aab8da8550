/*
 * Shows a context menu modally and runs the chosen item's callback from its own root's table. One
 * state record, shared by every popup, remembers where the last menu opened and whether a chosen
 * command is running. Code run by the command can use this to place dialogs at that point and to
 * tell that it was started from a context menu.
 */
#include "window/menu/PopupMenu.h"

#include "platform/qt/ModalPrompt.h"
#include "platform/qt/NativeMenu.h"
#include "platform/qt/NativeWindow.h"
#include "system/Service.h"
#include "window/ToolTips.h"
#include "window/WindowMouseService.h"
#include "window/WindowService.h"

namespace Window {
namespace {

struct MenuState {
  int x = 0;
  int y = 0;
  bool commandRunning = false;
};

MenuState& menuState() {
  static MenuState state;
  return state;
}

}  // namespace

PopupMenu::PopupMenu() : RootMenu(Platform::NativeMenu::createPopup()) {}

PopupMenu::~PopupMenu() = default;

void PopupMenu::show(std::function<void()> afterClose) {
  // A tooltip would stand over the menu's entries.
  ToolTips::hide();
  MenuState& state = menuState();
  // The pointer is read before the menu opens, so the stored point is where the menu was invoked.
  Platform::NativeWindow::cursorPos(state.x, state.y);
  WindowService* service = System::Service<WindowService>::get();
  const int id = Platform::ModalPrompt::showPopupMenu(*menu, service ? service->window() : nullptr, state.x, state.y);
  if (afterClose) afterClose();
  // An id of 0 is taken as no choice, and no callback runs.
  if (id != 0) {
    // The guard clears the flag when it leaves scope, even if the callback throws.
    struct Running {
      Running() { menuState().commandRunning = true; }
      ~Running() { menuState().commandRunning = false; }
    } running;
    runCommand(id);
  }
  if (WindowMouseService* mouse = System::Service<WindowMouseService>::get()) mouse->checkKeyTarget();
}

int PopupMenu::menuPointX() { return menuState().x; }

int PopupMenu::menuPointY() { return menuState().y; }

bool PopupMenu::isCommandRunning() { return menuState().commandRunning; }

}  // namespace Window
