#pragma once

#include "window/control/ButtonControl.h"

namespace Platform {
class DrawBitmap;
}

namespace Control {

// A button showing a bitmap stretched over it. Without a background brush it has no hover or press feedback.
class BitmapButtonControl : public ButtonControl {
 public:
  using ButtonControl::ButtonControl;

  void procPaint() override;

  Platform::DrawBitmap* bitmap = nullptr;
  bool framed = false;
  Platform::DrawBrush* backgroundBrush = nullptr;
};

}  // namespace Control
