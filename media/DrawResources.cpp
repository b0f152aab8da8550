/*
 * Builds every resource of DrawResources in turn: the two full-frame vertex shaders with their
 * input layouts, the two quad vertex buffers, the four pixel shaders, a blend state with blending
 * off and a rasterizer state without culling. The first failing call throws, naming that device
 * call and this constructor.
 */
#include "media/DrawResources.h"

#include "media/MediaShaders.h"
#include "platform/gpu/Device.h"
#include "system/Exception.h"

namespace Media {

DrawResources::DrawResources(Direct3DService& service)
    : positionVertexShader(service),
      texturedVertexShader(service),
      copy(service),
      unpremultiply(service),
      opaque(service),
      premultipliedClamp(service) {
  constexpr const char* place = "Media::DrawResources::DrawResources";
  // Position is three 32-bit floats at offset 0, matching the 12-byte vertices of positionQuad.
  positionVertexShader.loadFromMemory(Shaders::FullFrame_vs.data(), Shaders::FullFrame_vs.size(),
                                      {{"POSITION", 0, Gpu::Format::kR32G32B32Float, 0, 0}});
  // The texture coordinate follows the position at byte 12; each textured vertex is seven floats,
  // so the stride is 28 bytes and the last two floats go unread.
  texturedVertexShader.loadFromMemory(Shaders::FullFrameTextured_vs.data(), Shaders::FullFrameTextured_vs.size(),
                                      {{"POSITION", 0, Gpu::Format::kR32G32B32Float, 0, 0},
                                       {"TEXCOORD", 0, Gpu::Format::kR32G32Float, 0, 12}});
  // A strip over clip space; texture v is 1 at the bottom.
  const float position[4][3] = {{-1, 1, 0}, {1, 1, 0}, {-1, -1, 0}, {1, -1, 0}};
  // The texture coordinate runs from (0,0) at the top-left vertex to (1,1) at the bottom-right
  // vertex.
  const float textured[4][7] = {{-1, 1, 0, 0, 0, 0, 0}, {1, 1, 0, 1, 0, 0, 0}, {-1, -1, 0, 0, 1, 0, 0},
                                {1, -1, 0, 1, 1, 0, 0}};
  Gpu::Device& device = *service.device;
  // The vertex data is handed over at creation, so the local arrays need only outlive this call.
  if (Gpu::Result r = device.createBuffer({sizeof(position), Gpu::kBindVertexBuffer}, position, &positionQuad);
      Gpu::failed(r)) {
    throw System::Exception::fromHResult("Direct3D.device->CreateBuffer", place, r);
  }
  if (Gpu::Result r = device.createBuffer({sizeof(textured), Gpu::kBindVertexBuffer}, textured, &texturedQuad);
      Gpu::failed(r)) {
    throw System::Exception::fromHResult("Direct3D.device->CreateBuffer", place, r);
  }
  copy.loadFromMemory(Shaders::Copy_ps.data(), Shaders::Copy_ps.size());
  unpremultiply.loadFromMemory(Shaders::Unpremultiply_ps.data(), Shaders::Unpremultiply_ps.size());
  opaque.loadFromMemory(Shaders::Opaque_ps.data(), Shaders::Opaque_ps.size());
  premultipliedClamp.loadFromMemory(Shaders::PremultipliedClamp_ps.data(), Shaders::PremultipliedClamp_ps.size());

  Gpu::BlendDesc replace;
  replace.target[0] = {false, Gpu::kBlendZero, Gpu::kBlendZero, Gpu::kOpAdd, Gpu::kBlendZero, Gpu::kBlendZero,
                       Gpu::kOpAdd, 0xf};
  if (Gpu::Result r = device.createBlendState(replace, &blendReplace); Gpu::failed(r)) {
    throw System::Exception::fromHResult("Direct3D.device->CreateBlendState", place, r);
  }
  Gpu::RasterizerDesc solid;
  // With no culling the quads draw whatever their winding.
  solid.cullMode = Gpu::kCullNone;
  if (Gpu::Result r = device.createRasterizerState(solid, &rasterizerSolid); Gpu::failed(r)) {
    throw System::Exception::fromHResult("Direct3D.device->CreateRasterizerState", place, r);
  }
}

}  // namespace Media
