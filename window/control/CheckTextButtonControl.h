#pragma once

#include "window/control/CheckButtonControl.h"

namespace Control {

// A framed toggle button showing a caption, in the Text colour when checked and TextDisable when not.
class CheckTextButtonControl : public CheckButtonControl {
 public:
  CheckTextButtonControl(Window::ControlArea& area, int x, int y, int w, int h);
  CheckTextButtonControl(Window::WindowControl& parent, int x, int y, int w, int h);

  Resource::TextFormat* textFormat;
  std::wstring caption;

 protected:
  void drawContent() override;
};

}  // namespace Control
