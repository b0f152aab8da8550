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

// A decoded 4:2:0 picture on the GPU as the decoder gave it: its luma as an 8-bit texture, its two chroma planes
// interleaved in one two-channel texture (Cb in r, Cr in g: one filtered read gives both, a quarter less of the
// conversion's time on the software driver than two reads), and the conversion block that turns their samples
// into RGB (the matrix of the "Direct3D" settings, the picture's range, the colours held within the range of
// the working format, as the picture converted into it would hold them). The output stage draws it as it is,
// converting where it samples; anything else gets it converted into the working format first
// (ResourceBuffer::materialize). No intermediate image.
class YuvPlanes : public Direct3DInstance {
 public:
  // Uploads the planes of a format-106 image.
  explicit YuvPlanes(const ImageBuffer& image);
  ~YuvPlanes();
  YuvPlanes(const YuvPlanes&) = delete;
  YuvPlanes& operator=(const YuvPlanes&) = delete;

  // Luma at t0, the chroma at t2 and the conversion block at b1 of the pixel stage (t1 and b0 are the drawing's
  // own); unbind clears the two texture slots.
  void bind(Gpu::Context& context);
  static void unbind(Gpu::Context& context);

  uint32_t width = 0;
  uint32_t height = 0;
  std::shared_ptr<Gpu::Texture2D> textures[2];  // luma, chroma
  std::shared_ptr<Gpu::ShaderResourceView> views[2];
  std::shared_ptr<Gpu::Buffer> conversion;
};

}  // namespace Media
