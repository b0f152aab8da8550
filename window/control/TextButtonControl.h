#pragma once

#include "window/control/ButtonControl.h"

namespace Control {

// A button showing a caption. Caption styles: 0 centred; 1 left-aligned with a drop-down mark at the right
// (choice buttons); 2 centred and cut with an ellipsis; any other value at the top-left corner.
class TextButtonControl : public ButtonControl {
 public:
  TextButtonControl(Window::ControlArea& area, int x, int y, int w, int h, int captionStyle);
  TextButtonControl(Window::WindowControl& parent, int x, int y, int w, int h, int captionStyle);

  void procPaint() override;

  Resource::TextFormat* textFormat;
  std::wstring caption;
  int captionStyle;
};

}  // namespace Control
