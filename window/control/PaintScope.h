#pragma once

#include <optional>

#include "media/draw/RenderTarget.h"

namespace Window {
class WindowControl;
}

namespace Control {

// The common frame of every control's paint: nothing when the control is hidden or its visible rectangle is
// empty; otherwise a draw level clipped to the visible rectangle with the origin at the control's top-left corner
// (which may lie outside the clip). Test it before drawing.
class PaintScope {
 public:
  PaintScope(Media::RenderTarget& target, const Window::WindowControl& control);
  explicit operator bool() const { return scope_.has_value(); }

 private:
  std::optional<Media::RenderTarget::DrawScope> scope_;
};

}  // namespace Control
