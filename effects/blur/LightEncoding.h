#pragma once

#include <memory>

namespace Media {
class ResourceBuffer;
}

namespace Resource {
class ShaderList;
}

namespace Effect {

// The light passes around a blur that make bright parts spread further than dark ones: the colours go through
// e^(base x clamp(rgb, 0, 1) + 1) before the blur and through the logarithm after it (built-in shaders, constant
// in the shared 16-byte buffer).
class LightEncoding {
 public:
  using Image = std::unique_ptr<Media::ResourceBuffer>;

  // A new image of the image's size.
  static Image expand(Resource::ShaderList& shaders, Media::ResourceBuffer& image, float base);
  // A new image of the image's size: (ln(rgb) - 1) / base, then every channel clamped to 0..1. The clamp keeps
  // the result drawable: light blurred together with the zeros outside an image decodes to negative colours,
  // and to minus infinity where only zeros were summed, which would spread into the frame.
  static Image compress(Resource::ShaderList& shaders, Media::ResourceBuffer& image, float base);
};

}  // namespace Effect
