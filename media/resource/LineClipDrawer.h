#pragma once

namespace Media {
class ResourceBuffer;
}

namespace Resource {

// What the horizontal and vertical wipes ask of the line clipping effect: the registered prototype of
// "斜めクリッピング" implements it.
class LineClipDrawer {
 public:
  virtual ~LineClipDrawer() = default;
  // Multiplies the image's alpha by a straight edge at angle degrees through the image's centre moved by
  // (x, y), with a band of that width, softened by blur pixels.
  virtual void drawClip(Media::ResourceBuffer& image, float angle, int band, float x, float y, int blur) = 0;
};

}  // namespace Resource
