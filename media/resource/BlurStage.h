#pragma once

#include <memory>

namespace Media {
class ResourceBuffer;
}

namespace Resource {

// What the soft edge of the shape wipes asks of the blur effect: the registered prototype of "ぼかし" implements
// its shared blur stage.
class BlurStage {
 public:
  enum Mode : int { kGrow = 0, kKeepSize = 1, kAlphaEdge = 2 };
  virtual ~BlurStage() = default;
  // The image blurred by range pixels (aspect -1 to 1); the image's ownership passes in.
  virtual std::unique_ptr<Media::ResourceBuffer> blur(std::unique_ptr<Media::ResourceBuffer> image, int range,
                                                      float aspect, int mode) = 0;
};

}  // namespace Resource
