#pragma once

#include <functional>

#include "window/WindowControlRenderTarget.h"

namespace Platform {
class DrawBrush;
}

namespace Control {

// A filled rectangle with an optional painting callback that runs after the fill, inside the control's draw
// scope.
class RectControl : public Window::WindowControlRenderTarget {
 public:
  using WindowControlRenderTarget::WindowControlRenderTarget;

  void procPaint() override;

  Platform::DrawBrush* backgroundBrush = nullptr;
  std::function<void(RectControl&)> onPaint;
};

}  // namespace Control
