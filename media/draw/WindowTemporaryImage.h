#pragma once

#include "media/draw/ComResource.h"
#include "media/draw/RenderTarget.h"

namespace Media {

// Saves a strip of a window's target and puts it back, so that a temporary marker can be drawn and erased
// without repainting. User-interface thread only.
class WindowTemporaryImage {
 public:
  // Saves (origin.x + x, origin.y) - (+ width, + height) of the target. The saved bitmap is kept while the size
  // stays the same.
  void pushImage(const RenderTarget::Point& origin, RenderTarget& target, int x, int width, int height);
  // Draws the saved strip back where it was taken, inside a draw level of its own; nothing without a saved strip.
  void popImage();

  int x = 0, y = 0;
  int width = 0, height = 0;
  const RenderTarget::Point* origin = nullptr;
  RenderTarget* render = nullptr;
  ComResource<Platform::DrawBitmap> image;
};

}  // namespace Media
