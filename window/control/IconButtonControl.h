#pragma once

#include "window/control/ButtonControl.h"
#include "window/control/IconShape.h"

namespace Control {

// A button drawn as a vector glyph. A framed button has a state-coloured body and the frame; an unframed one
// without brushes draws no background and shows its state through the glyph's colour.
class IconButtonControl : public ButtonControl {
 public:
  // Layout x, 0, width, 0: the full height of the parent.
  IconButtonControl(Window::ControlArea& area, int x, int width, const IconShape& icon, bool framed);
  IconButtonControl(Window::WindowControl& parent, int x, int width, const IconShape& icon, bool framed);

  void procPaint() override;

  IconShape icon;
  bool framed;
  Platform::DrawBrush* backgroundBrush = nullptr;
  Platform::DrawBrush* glyphBrush = nullptr;

 protected:
  // Layout 0, 0, 0, 0 (the owner places it later).
  IconButtonControl(Window::ControlArea& area, const IconShape& icon, bool framed);
};

}  // namespace Control
