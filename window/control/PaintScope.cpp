/*
 * Opens a clipped draw level only for a shown control whose visible rectangle has size. The origin
 * is set after the level opens, to the control's full top-left corner.
 */
#include "window/control/PaintScope.h"

#include "window/WindowControl.h"

namespace Control {

PaintScope::PaintScope(Media::RenderTarget& target, const Window::WindowControl& control) {
  const Window::Rect& v = control.visibleRect;
  if (!control.visible || v.width <= 0 || v.height <= 0) return;
  // The clip is given as left, top, right and bottom edges.
  scope_.emplace(target, v.left, v.top, v.left + v.width, v.top + v.height, true);
  target.origin = {control.fullRect.left, control.fullRect.top};
}

}  // namespace Control
