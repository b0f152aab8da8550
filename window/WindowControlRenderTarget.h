#pragma once

#include "media/draw/RenderTarget.h"
#include "window/WindowControl.h"

namespace Window {

class StyleBrushSet;
class WindowService;

// A control that draws: it shares the main window's back buffer and draw levels (the window service is the
// root of every draw scope) and reaches the style brushes.
class WindowControlRenderTarget : public WindowControl, public Media::RenderTarget {
 public:
  // The window service must exist.
  WindowControlRenderTarget(ControlArea& area, int x, int y, int w, int h);
  WindowControlRenderTarget(WindowControl& parent, int x, int y, int w, int h);

  WindowService& windowService;
  StyleBrushSet& brushes;
};

}  // namespace Window
