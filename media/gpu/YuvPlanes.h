#pragma once

#include <cstdint>
#include <memory>

#include "media/gpu/Direct3DInstance.h"

namespace Gpu {
class Buffer;
class Context;
class ShaderResourceView;
class Texture2D;
}  // namespace Gpu

namespace Media {

class ImageBuffer;

// A decoded 4:2:0 picture on the GPU as the decoder gave it: three 8-bit textures (luma, Cb, Cr) and the
// conversion block that turns their samples into RGB (the matrix of the "Direct3D" settings, the picture's range).
// The output stage draws it as it is, converting where it samples; anything else gets it converted into the
// working format first (ResourceBuffer::materialize). No CPU packing, no intermediate image.
class YuvPlanes : public Direct3DInstance {
 public:
  // Uploads the planes of a format-106 image.
  explicit YuvPlanes(const ImageBuffer& image);
  ~YuvPlanes();
  YuvPlanes(const YuvPlanes&) = delete;
  YuvPlanes& operator=(const YuvPlanes&) = delete;

  // Luma at t0, Cb and Cr at t2 and t3 and the conversion block at b1 of the pixel stage (t1 and b0 are the
  // drawing's own); unbind clears the three texture slots.
  void bind(Gpu::Context& context);
  static void unbind(Gpu::Context& context);

  uint32_t width = 0;
  uint32_t height = 0;
  std::shared_ptr<Gpu::Texture2D> textures[3];
  std::shared_ptr<Gpu::ShaderResourceView> views[3];
  std::shared_ptr<Gpu::Buffer> conversion;
};

}  // namespace Media
