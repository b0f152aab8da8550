#pragma once

#include <memory>

#include "media/PixelShader.h"
#include "media/VertexShader.h"

namespace Gpu {
class Buffer;
class BlendState;
class RasterizerState;
}  // namespace Gpu

namespace Media {

class Direct3DService;

// What the full-frame draw path and the read-backs need of the built-in shader set and state lists: the two
// full-frame vertex shaders with their quads, the copy shaders of the render-buffer read-backs, the replace blend
// state and the solid rasterizer state. Owned by the Direct3D service; the shared drawing resources take these
// over when they exist.
class DrawResources {
 public:
  explicit DrawResources(Direct3DService& service);

  VertexShader positionVertexShader;
  VertexShader texturedVertexShader;
  std::shared_ptr<Gpu::Buffer> positionQuad;  // 4 x 12 bytes: position
  std::shared_ptr<Gpu::Buffer> texturedQuad;  // 4 x 28 bytes: position, texture coordinate (+ 2 unused floats)
  PixelShader copy;                // texel
  PixelShader unpremultiply;       // (rgb / a, a)
  PixelShader opaque;              // (rgb, 1)
  PixelShader premultipliedClamp;  // min(a, max(texel, 0))
  std::shared_ptr<Gpu::BlendState> blendReplace;        // blending off
  std::shared_ptr<Gpu::RasterizerState> rasterizerSolid;  // solid, no culling
};

}  // namespace Media
