#pragma once

namespace Media {
class ResourceBuffer;
}

namespace Resource {

// What the clock wipe asks of the fan clipping effect: the registered prototype of "扇クリッピング" implements it
// (the effect catalogue is built on this library, so the wipe reaches the effect through this interface).
class AngleClipDrawer {
 public:
  virtual ~AngleClipDrawer() = default;
  // Multiplies the image's alpha by a fan: the sector of rangeAngle degrees from baseAngle around the image's
  // centre moved by (centerX, centerY), softened by blur pixels.
  virtual void drawClip(Media::ResourceBuffer& image, float baseAngle, float rangeAngle, float centerX,
                        float centerY, int blur, bool flag) = 0;
};

}  // namespace Resource
