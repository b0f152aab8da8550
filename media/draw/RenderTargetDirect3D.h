#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/qt/DrawSurface.h"

namespace Platform {
class DrawBrush;
class PathGeometry;
class StrokeStyle;
}  // namespace Platform

namespace Media {

class ResourceBuffer;

// 2-D drawing into a GPU image (made by ResourceBuffer::getSurface). A scope brackets every drawing: it takes
// the drawing lock that render threads and the user-interface thread share, reads the image into a CPU copy that
// the 2-D layer paints, and at its end uploads the part that changed and leaves the lock. Formats that cannot be
// drawn into give a target that draws into a scratch surface only.
//
// Drawing that only paints over what is there (shapes and text, no clears) can use an over scope instead: it
// paints into a transparent 8-bit layer and composites the changed part over the image on the GPU, so the image
// is never read back. Painting over is associative, so the result is the same.
class RenderTargetDirect3D {
 public:
  class DrawScope {
   public:
    enum class Mode { InPlace, Over };
    explicit DrawScope(RenderTargetDirect3D& target, Mode mode = Mode::InPlace);
    // Never throws: an upload that fails is logged.
    ~DrawScope();
    DrawScope(const DrawScope&) = delete;
    DrawScope& operator=(const DrawScope&) = delete;

   private:
    RenderTargetDirect3D& target_;
  };

  explicit RenderTargetDirect3D(ResourceBuffer& image);
  RenderTargetDirect3D(RenderTargetDirect3D&&) = default;
  ~RenderTargetDirect3D();

  bool hasBitmap() const { return bitmap_; }
  // Whether a scope has set the image as the drawing target.
  bool hasTarget() const { return surface_ != nullptr; }
  // What to draw on inside a scope (the image, or the scratch surface); null outside a scope.
  Platform::DrawSurface* context() const { return surface_.get(); }
  // The geometry moved by (dx, dy): outlined first (with a stroke brush and a width above 0), then filled, so the
  // fill covers the outline's inner half.
  void drawGeometry(const Platform::PathGeometry& geometry, Platform::DrawBrush* fill, float dx, float dy,
                    Platform::DrawBrush* stroke, float strokeWidth, Platform::StrokeStyle* style);
  // The geometry filled, moved by (dx, dy).
  void fillGeometry(const Platform::PathGeometry& geometry, Platform::DrawBrush& fill, float dx, float dy);

 private:
  struct ChangedArea;
  void setTarget(DrawScope::Mode mode);
  void clearTarget();

  ResourceBuffer* image_;
  bool bitmap_ = false;
  bool over_ = false;
  Platform::SurfaceFormat format_ = Platform::SurfaceFormat::Bgra8;
  int bytesPerPixel_ = 4;
  std::vector<uint8_t> pixels_;
  uint32_t pitch_ = 0;
  std::unique_ptr<ChangedArea> changed_;
  std::shared_ptr<Platform::DrawSurface> surface_;
};

}  // namespace Media
