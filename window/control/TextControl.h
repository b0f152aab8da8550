#pragma once

#include <string>

#include "window/WindowControlRenderTarget.h"
#include "window/control/ControlResource.h"

namespace Platform {
class DrawBrush;
}

namespace Control {

// A static text label. Alignment: 0 left and vertically centred; 1 centred; 2 left, vertically centred and cut
// with an ellipsis; any other value top-left. A border draws a 2-pixel outline and moves the text 2 pixels in.
// Takes no mouse input.
class TextControl : public Window::WindowControlRenderTarget {
 public:
  TextControl(Window::ControlArea& area, int x, int y, int w, int h, const std::wstring& text, int alignment);
  TextControl(Window::WindowControl& parent, int x, int y, int w, int h, const std::wstring& text, int alignment);

  void procPaint() override;

  ControlResource::Ref fontResource;
  std::wstring text;
  int alignment;
  Resource::TextFormat* textFormat;
  Platform::DrawBrush* textBrush;
  Platform::DrawBrush* backgroundBrush = nullptr;
  Platform::DrawBrush* borderBrush = nullptr;
};

}  // namespace Control
