#pragma once

#include <array>
#include <memory>
#include <vector>

#include "media/gpu/VertexRecords.h"
#include "system/Matrix4.h"

namespace Gpu {
class BlendState;
class Buffer;
class RasterizerState;
}  // namespace Gpu

namespace Media {
class PixelShader;
class RenderBuffer;
class VertexShader;
}  // namespace Media

namespace Effect {

// The guide lines of a camera scope in the preview: 3-D segments drawn as screen-space quads of a given width
// with the guide-line shader against the frame's depth work buffers. Segments of one colour go out in one draw.
class CameraGuide {
 public:
  using Color = std::array<float, 4>;  // straight alpha

  // The view-projection matrix of the scope and the frame's size.
  CameraGuide(const System::Matrix4& viewProjection, float width, float height);

  // A segment of the given colour and width in pixels: cut at the near plane when one end is behind it,
  // nothing when both are.
  void addLine(const System::Vector4& a, const System::Vector4& b, const Color& color, float width);

  // The clip-space quad of a segment (after the near-plane cut), or false when nothing of it is in front.
  bool makeQuad(const System::Vector4& a, const System::Vector4& b, float width,
                std::array<Media::Vertex28, 4>& quad) const;

  // Draws the segments added into the frame with its depth work buffers (premultiplied over).
  void draw(Media::RenderBuffer& frame, Media::VertexShader& lineVertex, Media::PixelShader& linePixel,
            const std::shared_ptr<Gpu::Buffer>& colorBlock, const std::shared_ptr<Gpu::BlendState>& over,
            const std::shared_ptr<Gpu::RasterizerState>& solid);

  size_t lineCount() const;

 private:
  struct Batch {
    Color color;
    std::vector<Media::Vertex28> vertices;  // triangle list
  };

  System::Matrix4 viewProjection_;
  float width_;
  float height_;
  std::vector<Batch> batches_;
};

}  // namespace Effect
