#pragma once

#include <cstdint>

#include "window/ControlArea.h"
#include "window/WindowMouse.h"

namespace Window {

// A control placed inside a control area by its layout values relative to a parent rectangle and clipped to
// a clip rectangle. Layout values (x, y, w, h): a negative x or y counts from the parent's right or bottom edge; a
// w or h of 0 or less stretches to the parent's far edge minus its magnitude (never below zero size).
class WindowControl : public WindowMouse {
 public:
  // A control of an area: depth = the area's + 1, clipped to the area's clip, placed in its local rectangle.
  WindowControl(ControlArea& area, int x, int y, int w, int h);
  // A control inside another: depth = the parent's + 1, clipped to the parent's visible rectangle, placed in
  // its full rectangle; listed in the same area after the parent.
  WindowControl(WindowControl& parent, int x, int y, int w, int h);
  ~WindowControl() override;

  // Every concrete control paints itself.
  virtual void procPaint() = 0;
  // The control's rectangle changed: it re-places its own children or resources.
  virtual void procMove() {}
  // Recomputes the rectangles from the layout values and the parent rectangle.
  virtual void updateRect();
  // Full rectangle (left, top) - (right, bottom); the visible one is it clipped to the clip rectangle.
  void setRect(int left, int top, int right, int bottom);
  // A fresh leave and hover notification while this control is under the pointer.
  void trackMouseEvent();
  // The shared tooltip at the control's right edge (2 pixels off) and top, until it is hidden.
  void showToolTip(const wchar_t* text);

  ControlArea* area;
  Rect visibleRect;  // the hit rectangle
  Rect fullRect;
  int32_t specX, specY, specW, specH;
  const Rect* clip;
  const Rect* parentRect;
};

}  // namespace Window
