#include "window/ControlArea.h"

#include "window/WindowControl.h"

namespace Window {

ControlArea::ControlArea(int32_t depth, const Rect* clip, const Rect* bounds)
    : depth(depth), clip(clip), bounds(bounds) {
  if (bounds) local = {bounds->left - scrollX, bounds->top - scrollY, bounds->width, bounds->height};
}

void ControlArea::updateLayout() {
  local = {bounds->left - scrollX, bounds->top - scrollY, bounds->width, bounds->height};
  // A child's procMove may add or remove controls: walk a copy, skipping any that went away.
  const std::vector<WindowControl*> snapshot = children;
  for (WindowControl* child : snapshot) {
    bool alive = false;
    for (WindowControl* current : children) alive = alive || current == child;
    if (!alive) continue;
    child->updateRect();
    child->procMove();
  }
}

}  // namespace Window
