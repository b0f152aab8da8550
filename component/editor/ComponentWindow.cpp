/*
 * Gives the editor's docked windows a shared frame: a control area laid over the window's pixel
 * rectangle, painted child by child inside one draw scope and laid out again when the window
 * moves. A static adapter turns the edit service's menu items into calls on a popup menu.
 */
#include "component/editor/ComponentWindow.h"

#include <vector>

#include "window/WindowControl.h"
#include "window/menu/BaseMenu.h"

namespace Component {

ComponentWindow::ComponentWindow(const wchar_t* caption, const std::string& groupName,
                                 const Window::WindowClientLayout& layout)
    : WindowClientRenderTarget(caption, groupName, layout), controlArea(200, &pixelRect, &pixelRect) {}

void ComponentWindow::procPaint() {
  // A hidden window or one with a zero or negative size returns before any draw scope opens.
  if (isHidden() || pixelRect.width <= 0 || pixelRect.height <= 0) return;
  DrawScope scope(*this, pixelRect.left, pixelRect.top, pixelRect.left + pixelRect.width,
                  pixelRect.top + pixelRect.height, true);
  // A child may rebuild the area while it paints (a list refilled from its paint): paint a copy.
  for (Window::WindowControl* child : std::vector<Window::WindowControl*>(controlArea.children)) child->procPaint();
}

void ComponentWindow::procMove() { controlArea.updateLayout(); }

Edit::EditService::MenuInsert ComponentWindow::menuInserter(Window::BaseMenu& menu) {
  // The returned callable keeps a reference to the menu, so it must be used only while that menu
  // is alive.
  return [&menu](const std::wstring& text, std::function<void()> command, bool enabled) {
    if (text.empty()) {
      menu.insertSeparator();
      return;
    }
    menu.enableItem(menu.insertItem(text.c_str(), std::move(command)), enabled);
  };
}

}  // namespace Component
