#pragma once

#include <string>

#include "edit/EditService.h"
#include "window/ControlArea.h"
#include "window/WindowClientRenderTarget.h"

namespace Window {
class BaseMenu;
}

namespace Component {

// The common frame of the editor's docked windows: the area that holds their controls (depth 200) over the
// window's rectangle, painted in one draw level while the window shows and laid out again when it moves.
class ComponentWindow : public Window::WindowClientRenderTarget {
 public:
  ComponentWindow(const wchar_t* caption, const std::string& groupName, const Window::WindowClientLayout& layout);

  void procPaint() override;
  void procMove() override;

  // Hands the items of the edit service's menu builders to a popup menu (an empty text is a separator).
  static Edit::EditService::MenuInsert menuInserter(Window::BaseMenu& menu);

  Window::ControlArea controlArea;
};

}  // namespace Component
