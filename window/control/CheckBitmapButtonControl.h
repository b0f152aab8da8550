#pragma once

#include "window/control/CheckButtonControl.h"

namespace Platform {
class DrawBitmap;
}

namespace Control {

// A toggle button showing one of two bitmaps, unframed.
class CheckBitmapButtonControl : public CheckButtonControl {
 public:
  CheckBitmapButtonControl(Window::ControlArea& area, int x, int y, int w, int h);
  CheckBitmapButtonControl(Window::WindowControl& parent, int x, int y, int w, int h);

  Platform::DrawBitmap* checkedBitmap = nullptr;
  Platform::DrawBitmap* uncheckedBitmap = nullptr;

 protected:
  void drawContent() override;
};

}  // namespace Control
