#pragma once

#include <cstdint>
#include <vector>

#include "window/WindowMouse.h"

namespace Window {

class WindowControl;

// The part of a window or control that holds child controls: a scroll offset, the depth of the area (its
// controls get one more), the clip rectangle that bounds what the children show, the owner's bounds, and the
// children in construction order (a parent before its own children, so one pass places parents first).
class ControlArea {
 public:
  ControlArea(int32_t depth, const Rect* clip, const Rect* bounds);
  ControlArea(const ControlArea&) = delete;
  ControlArea& operator=(const ControlArea&) = delete;

  // Local rectangle = bounds moved by minus the scroll offset; then every child in order recomputes its
  // rectangle and is told it moved.
  void updateLayout();

  int32_t scrollX = 0;
  int32_t scrollY = 0;
  int32_t depth;
  const Rect* clip;
  const Rect* bounds;
  Rect local;
  std::vector<WindowControl*> children;
};

}  // namespace Window
