#pragma once

#include "media/draw/RenderTarget.h"

namespace Platform {
class SurfacePresenter;
}

namespace Media {

// A window's own target: the root of every draw level of the window, drawing into an off-screen back buffer of
// the window's pixel size at any time; the end of the outermost level asks the presenter (the window) to show
// the rectangle that changed.
class RenderTargetWindow : public RenderTarget {
 public:
  RenderTargetWindow(int width, int height, Platform::SurfacePresenter* presenter);

  // A new pixel size (not while a draw level is open): the back buffer keeps what still fits and the clip
  // covers the new size.
  void resize(int width, int height);
};

}  // namespace Media
