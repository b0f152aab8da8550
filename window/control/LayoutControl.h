#pragma once

#include "window/WindowControl.h"

namespace Control {

// An undrawn box that takes a fractional part (left, top, right, bottom) of its layout box; owners use it as the
// parent of other controls and take it out of the mouse service.
class LayoutControl : public Window::WindowControl {
 public:
  LayoutControl(Window::ControlArea& area, int x, int y, int w, int h);
  LayoutControl(Window::WindowControl& parent, int x, int y, int w, int h);

  void updateRect() override;
  void procPaint() override {}

  float left = 0.0f;
  float top = 0.0f;
  float right = 1.0f;
  float bottom = 1.0f;
};

}  // namespace Control
