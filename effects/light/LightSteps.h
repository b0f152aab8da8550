#pragma once

#include <memory>

#include "effects/FilterMath.h"

namespace Gpu {
class BlendState;
}

namespace Media {
class ResourceBuffer;
}

namespace Resource {
class ShaderList;
}

namespace Shader {
class BlendStateList;
}

namespace Effect {

// Steps the light effects share, drawn with the built-in shaders and the shared 16-byte constant buffer.
class LightSteps {
 public:
  using Image = std::unique_ptr<Media::ResourceBuffer>;
  using Blend = std::shared_ptr<Gpu::BlendState>;

  // The bright extraction into a new image of the image's size: k = max(0, luma - threshold) x ratio, colour
  // min(rgb x k, ratio), alpha min(k, 1).
  static Image brightPart(Resource::ShaderList& shaders, Media::ResourceBuffer& image, float threshold,
                          float ratio);
  // The light takes the colour, weighted by its own alpha (solid colour drawn with the tint blend).
  static void tint(Resource::ShaderList& shaders, Shader::BlendStateList& blends, Media::ResourceBuffer& light,
                   const FilterMath::Rgb& color);
  // Every channel of the image times s (solid colour of alpha s drawn with the scale blend).
  static void scale(Resource::ShaderList& shaders, Shader::BlendStateList& blends, Media::ResourceBuffer& image,
                    float s);
  // The source drawn centred into the target with the offset copy (offsets of half the size difference,
  // truncated toward zero) and the blend.
  static void drawCentered(Resource::ShaderList& shaders, Media::ResourceBuffer& target,
                           Media::ResourceBuffer& source, const Blend& blend);
  // The source drawn into the target at an offset (target pixel p shows source pixel p + offset).
  static void drawOffset(Resource::ShaderList& shaders, Media::ResourceBuffer& target, Media::ResourceBuffer& source,
                         int32_t x, int32_t y, const Blend& blend);
};

}  // namespace Effect
