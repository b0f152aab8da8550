/*
 * Creates and loads all the built-in shaders at construction: the general pixel passes, the
 * layer-stack passes by layer count over nothing or over planes, and the object shaders. It also
 * loads two full-frame vertex shaders, along with their quads and constant buffers. Each table of
 * compiled code is indexed by a ShaderList enum or count, so its order must match. The accessors
 * return loaded shaders by index and throw for indices out of range.
 */
#include "media/gpu/ShaderList.h"

#include <iterator>
#include <span>

#include "media/gpu/ConstantBufferCommon.h"
#include "media/gpu/Direct3DService.h"
#include "media/MediaShaders.h"
#include "system/Exception.h"

namespace Resource {
namespace {

using Code = std::span<const uint32_t>;

// Position i must hold the code of pixel shader index i; an entry out of place gives the wrong
// pass with no error.
const Code kPixelCode[ShaderList::kPixelShaderCount] = {
    Media::Shaders::YuvToRgb_ps,
    Media::Shaders::RgbToYuv_ps,
    Media::Shaders::Copy_ps,
    Media::Shaders::ColorFill_ps,
    Media::Shaders::WhiteFill_ps,
    Media::Shaders::OffsetCopy_ps,
    Media::Shaders::ClampedOffsetCopy_ps,
    Media::Shaders::DoubleCopy_ps,
    Media::Shaders::ColorByAlpha_ps,
    Media::Shaders::AlphaScale_ps,
    Media::Shaders::OffsetAlphaScale_ps,
    Media::Shaders::SampledCopy_ps,
    Media::Shaders::Premultiply_ps,
    Media::Shaders::Unpremultiply_ps,
    Media::Shaders::Opaque_ps,
    Media::Shaders::PremultipliedClamp_ps,
    Media::Shaders::Saturate_ps,
    Media::Shaders::ReduceHorizontal_ps,
    Media::Shaders::ReduceVertical_ps,
    Media::Shaders::Resample_ps,
    Media::Shaders::BrightPass_ps,
    Media::Shaders::ExponentialEncode_ps,
    Media::Shaders::LogarithmicDecode_ps,
    Media::Shaders::LuminanceMask_ps,
    Media::Shaders::BlendComposition_ps,
    Media::Shaders::OffsetBlendComposition_ps,
    Media::Shaders::YuvPlanesToRgb_ps,
};

// By count of layers, over nothing and over a movie's planes; a stack of no layers over nothing has no shader.
const Code kLayerStackCode[2][ShaderList::kLayerStackMost + 1] = {
    {{}, Media::Shaders::LayerStack1_ps, Media::Shaders::LayerStack2_ps, Media::Shaders::LayerStack3_ps,
     Media::Shaders::LayerStack4_ps, Media::Shaders::LayerStack5_ps, Media::Shaders::LayerStack6_ps,
     Media::Shaders::LayerStack7_ps, Media::Shaders::LayerStack8_ps},
    {Media::Shaders::LayerStackOnPlanes0_ps, Media::Shaders::LayerStackOnPlanes1_ps,
     Media::Shaders::LayerStackOnPlanes2_ps, Media::Shaders::LayerStackOnPlanes3_ps,
     Media::Shaders::LayerStackOnPlanes4_ps, Media::Shaders::LayerStackOnPlanes5_ps,
     Media::Shaders::LayerStackOnPlanes6_ps, Media::Shaders::LayerStackOnPlanes7_ps,
     Media::Shaders::LayerStackOnPlanes8_ps},
};

// Indexed by object pixel shader number. Vertex and pixel numbers differ, and the order table in
// the constructor pairs them.
const Code kObjectPixelCode[ShaderList::kObjectPixelShaderCount] = {
    Media::Shaders::ObjectTextured_ps,       Media::Shaders::ObjectTexturedDepth_ps,
    Media::Shaders::ObjectTexturedNormal_ps, Media::Shaders::ObjectLighting_ps,
    Media::Shaders::ObjectResolve_ps,        Media::Shaders::ObjectColored_ps,
    Media::Shaders::ObjectColoredDepth_ps,   Media::Shaders::ObjectColoredNormal_ps,
    Media::Shaders::ObjectTexturedPlanar_ps, Media::Shaders::ObjectTexturedAligned_ps,
    Media::Shaders::ObjectTexturedPlanarAligned_ps, Media::Shaders::ObjectLightingOnFrame_ps,
};

// The vertex shaders of the pairs with and without depth differ only in the pixel shader they feed.
const Code kObjectVertexCode[ShaderList::kObjectVertexShaderCount] = {
    Media::Shaders::ObjectTextured_vs, Media::Shaders::ObjectTextured_vs, Media::Shaders::ObjectTexturedNormal_vs,
    Media::Shaders::ObjectColored_vs,  Media::Shaders::ObjectColored_vs,  Media::Shaders::ObjectColoredNormal_vs,
    Media::Shaders::ObjectPass_vs,
};

}  // namespace

ShaderList::ShaderList(Media::Direct3DService& direct3D)
    : positionVertexShader(direct3D), texturedVertexShader(direct3D) {
  // Every shader object is created with the service passed in, before any code is loaded.
  for (auto& shader : pixelShaders_) shader = std::make_unique<Media::PixelShader>(direct3D);
  for (int onPlanes = 0; onPlanes < 2; ++onPlanes) {
    // layers starts at 1 without planes and at 0 with them, so the empty slot [0][0] never gets an
    // object and is never loaded.
    for (int layers = 1 - onPlanes; layers <= kLayerStackMost; ++layers) {
      layerStacks_[onPlanes][layers] = std::make_unique<Media::PixelShader>(direct3D);
    }
  }

  // Strips over clip space; texture v is 1 at the bottom.
  const float position[4][3] = {{-1, 1, 0}, {1, 1, 0}, {-1, -1, 0}, {1, -1, 0}};
  // Each textured vertex is x, y, z, then texture u, v, then two zeros. The vertices run top-left,
  // top-right, bottom-left, bottom-right, so the triangle strip's two triangles cover clip space,
  // with (0, 0) at the top-left.
  const float textured[4][7] = {
      {-1, 1, 0, 0, 0, 0, 0}, {1, 1, 0, 1, 0, 0, 0}, {-1, -1, 0, 0, 1, 0, 0}, {1, -1, 0, 1, 1, 0, 0}};
  Media::VertexBufferCommon::create(positionQuad, position, 4, sizeof(position[0]));
  positionQuad.topology = Gpu::kTopologyTriangleStrip;
  Media::VertexBufferCommon::create(texturedQuad, textured, 4, sizeof(textured[0]));
  texturedQuad.topology = Gpu::kTopologyTriangleStrip;

  // Constant buffers are made at fixed sizes with no initial data; the general one is 16 bytes.
  Media::ConstantBufferCommon::create(constantBuffer, nullptr, 16);
  Media::ConstantBufferCommon::create(layerStackConstants, nullptr, kLayerStackConstantSize);

  for (auto& shader : objectPixelShaders_) shader = std::make_unique<Media::PixelShader>(direct3D);
  for (auto& shader : objectVertexShaders_) shader = std::make_unique<Media::VertexShader>(direct3D);
  Media::ConstantBufferCommon::create(objectConstantBuffer, nullptr, kObjectConstantSize);

  // Each pair's vertex shader just before its pixel shader; the lighting pass has no vertex shader of its own.
  const std::pair<int, int> order[] = {{0, 0},  {1, 1},  {2, 2},  {3, 5},  {4, 6},  {5, 7},
                                       {-1, 3}, {6, 4},  {-1, 8}, {-1, 9}, {-1, 10}, {-1, 11}};
  static_assert(std::size(order) == kObjectPixelShaderCount, "every object pixel shader is loaded");
  // Traced through the table: object pixel 5 follows vertex 3, and pixel 4 follows vertex 6, the
  // pass shader. Entries with -1 load only the pixel shader. The static_assert checks only the
  // number of pairs, not that each index appears once.
  for (auto [vs, ps] : order) {
    // Vertices 0 and 1 share code, as do 3 and 4, so the same code is loaded into separate
    // objects.
    if (vs >= 0) objectVertexShaders_[vs]->loadFromMemory(kObjectVertexCode[vs].data(), kObjectVertexCode[vs].size());
    objectPixelShaders_[ps]->loadFromMemory(kObjectPixelCode[ps].data(), kObjectPixelCode[ps].size());
  }

  for (int i = 0; i < kPixelShaderCount; ++i) {
    pixelShaders_[i]->loadFromMemory(kPixelCode[i].data(), kPixelCode[i].size());
  }
  for (int onPlanes = 0; onPlanes < 2; ++onPlanes) {
    for (int layers = 1 - onPlanes; layers <= kLayerStackMost; ++layers) {
      const Code& code = kLayerStackCode[onPlanes][layers];
      layerStacks_[onPlanes][layers]->loadFromMemory(code.data(), code.size());
    }
  }

  // The two full-frame vertex shaders load last, from their own arrays rather than a table.
  positionVertexShader.loadFromMemory(Media::Shaders::FullFrame_vs.data(), Media::Shaders::FullFrame_vs.size());
  texturedVertexShader.loadFromMemory(Media::Shaders::FullFrameTextured_vs.data(),
                                      Media::Shaders::FullFrameTextured_vs.size());
}

ShaderList::~ShaderList() = default;

Media::PixelShader& ShaderList::pixelShader(int index) {
  // Each accessor checks the index against its table's size and throws with the bad index, rather
  // than reaching past the array.
  if (index < 0 || index >= kPixelShaderCount) {
    throw System::Exception::fromFormat("Resource::ShaderList::pixelShader", "shader index out of range.",
                                        L"index = %d", index);
  }
  return *pixelShaders_[index];
}

Media::PixelShader& ShaderList::objectPixelShader(int index) {
  if (index < 0 || index >= kObjectPixelShaderCount) {
    throw System::Exception::fromFormat("Resource::ShaderList::objectPixelShader", "shader index out of range.",
                                        L"index = %d", index);
  }
  return *objectPixelShaders_[index];
}

Media::VertexShader& ShaderList::objectVertexShader(int index) {
  if (index < 0 || index >= kObjectVertexShaderCount) {
    throw System::Exception::fromFormat("Resource::ShaderList::objectVertexShader", "shader index out of range.",
                                        L"index = %d", index);
  }
  return *objectVertexShaders_[index];
}

Media::PixelShader& ShaderList::layerStack(int layers, bool onPlanes) {
  // The lowest count depends on planes: layerStack(0, true) gives the planes-only pass, while
  // layerStack(0, false) throws, matching the slot the constructor skips.
  if (layers < (onPlanes ? 0 : 1) || layers > kLayerStackMost) {
    throw System::Exception::fromFormat("Resource::ShaderList::layerStack", "layer count out of range.",
                                        L"layers = %d", layers);
  }
  return *layerStacks_[onPlanes][layers];
}

}  // namespace Resource
