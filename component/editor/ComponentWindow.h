#pragma once

#include <string>

#include "window/ControlArea.h"
#include "window/WindowClientRenderTarget.h"

namespace Component {

// The common frame of the editor's docked windows: the area that holds their controls (depth 200) over the
// window's rectangle, painted in one draw level while the window shows and laid out again when it moves.
class ComponentWindow : public Window::WindowClientRenderTarget {
 public:
  ComponentWindow(const wchar_t* caption, const std::string& groupName, const Window::WindowClientLayout& layout);

  void procPaint() override;
  void procMove() override;

  Window::ControlArea controlArea;
};

}  // namespace Component
