#include "effects/output/OutputShaderEffect.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "effects/BuiltInShader.h"
#include "media/gpu/ConstantBufferCommon.h"
#include "media/gpu/RenderBuffer.h"
#include "media/gpu/ResourceBuffer.h"
#include "media/gpu/VertexList.h"
#include "media/gpu/VertexListQuadPosUv.h"
#include "media/gpu/VertexListQuadPosUvCommon.h"
#include "media/gpu/VertexRecords.h"
#include "media/gpu/YuvPlanes.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/ShaderResourceView.h"
#include "render/CameraControlState.h"
#include "render/VideoRenderContext.h"

namespace Effect {

using System::Matrix4;
using System::Vector4;
using Shader::BlendStateList;
using Shader::RasterizerStateList;
using Shader::SamplerStateList;

namespace {

// The light constant block: eight 32-byte records, the record count, the ambient colour.
struct LightConstants {
  uint8_t source[8][32];
  int32_t lightNum;
  float ambient[3];
  float unused[4];
};
static_assert(sizeof(LightConstants) == 288);

void copyMatrix(float target[4][4], const Matrix4& matrix) { std::memcpy(target, matrix.m, sizeof(matrix.m)); }

// Texture slots 0 and 1 of the pixel stage.
void bindTextures(Gpu::Context& c, const std::shared_ptr<Gpu::ShaderResourceView>& t0,
                  const std::shared_ptr<Gpu::ShaderResourceView>& t1) {
  std::shared_ptr<Gpu::ShaderResourceView> views[2] = {t0, t1};
  c.setShaderResources(Gpu::ShaderStage::kPixel, 0, 2, views);
}

void unbindTextures(Gpu::Context& c) { bindTextures(c, nullptr, nullptr); }

// Whether an exact draw whose target pixel p shows image texel p + offset covers every pixel of the target.
bool coversTarget(const int32_t offset[2], uint32_t imageWidth, uint32_t imageHeight, uint32_t targetWidth,
                  uint32_t targetHeight) {
  return offset[0] >= 0 && offset[1] >= 0 && int64_t{imageWidth} - offset[0] >= int64_t{targetWidth} &&
         int64_t{imageHeight} - offset[1] >= int64_t{targetHeight};
}

}  // namespace

std::atomic<bool> OutputShaderEffect::alignedDrawing{true};

OutputShaderEffect::OutputShaderEffect() = default;
OutputShaderEffect::~OutputShaderEffect() = default;

std::optional<std::array<int32_t, 2>> OutputShaderEffect::alignedTexelOffset(const Matrix4& projection, float alpha,
                                                                             int32_t blend, uint32_t targetWidth,
                                                                             uint32_t targetHeight, uint32_t imageWidth,
                                                                             uint32_t imageHeight) {
  if (alpha != 1.0f || blend != 0 || imageWidth == 0 || imageHeight == 0) return std::nullopt;
  constexpr double kSlack = 1e-3;
  // Texel offsets stay far inside int32_t; a quad that far out draws nothing either way.
  constexpr double kFar = 1 << 30;
  const auto& m = projection.m;
  // The target pixel position of the quad's point (x, y) through the projection and the viewport (y down).
  const auto place = [&](double x, double y, double pixel[2]) {
    double clip[4];
    for (int j = 0; j < 4; ++j) clip[j] = x * m[0][j] + y * m[1][j] + m[3][j];
    if (!(clip[3] > 0)) return false;
    pixel[0] = (clip[0] / clip[3] + 1) * 0.5 * targetWidth;
    pixel[1] = (1 - clip[1] / clip[3]) * 0.5 * targetHeight;
    return std::fabs(pixel[0]) < kFar && std::fabs(pixel[1]) < kFar;  // NaN fails too
  };
  const double w = imageWidth * 0.5, h = imageHeight * 0.5;
  double origin[2];
  if (!place(-w, -h, origin)) return std::nullopt;
  const double left = std::round(origin[0]), top = std::round(origin[1]);
  // Texture coordinate (0, 0) is the corner (-w, -h): every corner must land at its own texel corner. A
  // projective map that takes the four corners to a translated copy of the rectangle is that translation.
  const double corners[4][4] = {{-w, -h, left, top},
                                {w, -h, left + imageWidth, top},
                                {-w, h, left, top + imageHeight},
                                {w, h, left + imageWidth, top + imageHeight}};
  for (const auto& c : corners) {
    double pixel[2];
    if (!place(c[0], c[1], pixel)) return std::nullopt;
    if (!(std::fabs(pixel[0] - c[2]) <= kSlack && std::fabs(pixel[1] - c[3]) <= kSlack)) return std::nullopt;
  }
  return std::array<int32_t, 2>{static_cast<int32_t>(-left), static_cast<int32_t>(-top)};
}

bool OutputShaderEffect::placeAligned(ObjectConstants& constants, const Matrix4& projection, uint32_t targetWidth,
                                      uint32_t targetHeight, const Media::ResourceBuffer& image,
                                      const std::shared_ptr<Gpu::SamplerState>& sampler,
                                      const std::shared_ptr<Media::VertexList>& vertexList) {
  if (sampler || vertexList || !alignedDrawing.load(std::memory_order_relaxed)) return false;
  const auto offset = alignedTexelOffset(projection, constants.alpha, constants.blend, targetWidth, targetHeight,
                                         image.width, image.height);
  if (!offset) return false;
  constants.texelOffset[0] = (*offset)[0];
  constants.texelOffset[1] = (*offset)[1];
  return true;
}

float OutputShaderEffect::drawableAlpha(float alpha) {
  if (!(alpha > 0.0f)) return 0.0f;  // NaN too
  return alpha < 1.0f ? alpha : 1.0f;
}

const std::shared_ptr<Gpu::Buffer>& OutputShaderEffect::objectConstantBuffer() {
  return shaderList->objectConstantBuffer;
}

void OutputShaderEffect::setDrawStates(const std::shared_ptr<Gpu::SamplerState>& sampler, bool backFace,
                                       bool suppliedVertexList) {
  if (sampler) {
    Direct3D.bindPixelSampler0(sampler);
  } else {
    // A supplied vertex list (particles, divided objects) samples up to the edge; the plain quad fades out
    // beyond it so its edges are smooth when scaled or rotated.
    Direct3D.bindPixelSampler0(
        samplerStateList->get(suppliedVertexList ? SamplerStateList::kLinearClamp : SamplerStateList::kLinearBorder));
  }
  Direct3D.bindBlendState(blendStateList->get(BlendStateList::kPremultipliedOver), nullptr);
  Direct3D.bindRasterizerState(
      rasterizerStateList->get(backFace ? RasterizerStateList::kSolidCullBack : RasterizerStateList::kSolid));
}

void OutputShaderEffect::updateObjectConstants(const ObjectConstants& constants) {
  const std::shared_ptr<Gpu::Buffer>& buffer = objectConstantBuffer();
  Media::ConstantBufferCommon::update(buffer, &constants);
  Direct3D.context->setConstantBuffers(Gpu::ShaderStage::kVertex, 0, 1, &buffer);
  Direct3D.context->setConstantBuffers(Gpu::ShaderStage::kPixel, 0, 1, &buffer);
}

void OutputShaderEffect::bindCameraTargets(Media::RenderBuffer& renderBuffer) {
  Media::ResourceBuffer* work[3] = {&renderBuffer.getWorkBufferDepthA(), &renderBuffer.getWorkBufferColor(),
                                    &renderBuffer.getWorkBufferDepthB()};
  Direct3D.setRenderTargetAndUnorderedAccess(renderBuffer, 3, work);
}

void OutputShaderEffect::drawVertexList(Media::ResourceBuffer& image, Media::VertexList& vertexList) {
  Gpu::Context& c = *Direct3D.context;
  std::shared_ptr<Gpu::ShaderResourceView> t0 = image.createShaderResourceView();
  c.setShaderResources(Gpu::ShaderStage::kPixel, 0, 1, &t0);
  vertexList.draw();
  unbindTextures(c);
  c.setRenderTargets(0, nullptr);
}

void OutputShaderEffect::drawPlanes(Media::YuvPlanes& planes, Media::VertexList& vertexList, bool aligned) {
  Gpu::Context& c = *Direct3D.context;
  // The plain textured pair with the pixel shader that samples and converts the planes; it samples inside the
  // planes and covers their edges itself, as the border sampler of the plain quad does for a converted picture.
  Direct3D.bindPixelShader(&shaderList->objectPixelShader(aligned ? Resource::ShaderList::kObjectTexturedPlanarAligned
                                                                  : Resource::ShaderList::kObjectTexturedPlanar));
  Direct3D.bindPixelSampler0(samplerStateList->get(Shader::SamplerStateList::kLinearClamp));
  planes.bind(c);
  vertexList.draw();
  Media::YuvPlanes::unbind(c);
  unbindTextures(c);
  c.setRenderTargets(0, nullptr);
}

void OutputShaderEffect::drawInParts(ObjectConstants& constants, int targetFormat,
                                     const std::shared_ptr<Gpu::ShaderResourceView>& backdrop,
                                     const std::shared_ptr<Gpu::BlendState>& boundState,
                                     const std::function<void()>& draw) {
  const BlendStateList::Parts parts = BlendStateList::partsOf(constants.blend, targetFormat);
  if (parts.count == 1) {
    draw();
    return;
  }
  const int32_t blend = constants.blend;
  for (int i = 0; i < parts.count; ++i) {
    constants.blend = parts.values[i];
    updateObjectConstants(constants);
    if (i == 1) {
      Direct3D.context->setShaderResources(Gpu::ShaderStage::kPixel, 1, 1, &backdrop);
      Direct3D.bindBlendState(blendStateList->reverseSubtract(), nullptr);
    }
    draw();
  }
  Direct3D.bindBlendState(boundState, nullptr);
  constants.blend = blend;
  updateObjectConstants(constants);
}

void OutputShaderEffect::drawObject(Render::VideoRenderContext& context, Media::RenderBuffer& renderBuffer,
                                    Media::ResourceBuffer& image) {
  const Render::CameraControlState* camera = context.getCameraState();
  const bool cameraMode = camera != nullptr;
  const bool litMode = cameraMode && !renderBuffer.lights.empty();
  // Planes are drawn as they are on the plain path only; the depth and lighting forms take the converted picture.
  if (image.isPlanar() && (cameraMode || context.vertexList || context.transform.sampler)) image.materialize();

  Render::OutputView view = context.getOutputView();
  view.renderBuffer = &renderBuffer;
  Matrix4 objectMatrix = view.getObjectMatrix();
  if (cameraMode && context.transform.facing != 0) {
    context.shapeChanged = 1;
    if (context.transform.facing == Render::ObjectTransform::kFacingCamera) {
      const Vector4& direction = camera->viewDirection;
      // A camera without a direction leaves the object as it is rather than collapsing it.
      if (direction.x != 0.0f || direction.y != 0.0f || direction.z != 0.0f) {
        const Vector4 d{direction.x, direction.y, direction.z, direction.w - 1.0f};
        const Matrix4 look = Matrix4::lookTo({0, 0, 0, 1}, d, {0, 1, 0, 0});
        objectMatrix = look.inverse() * objectMatrix;
      }
    }
  }
  const Matrix4 projection = objectMatrix * view.getViewMatrix();

  ObjectConstants constants{};
  copyMatrix(constants.projection, projection);
  constants.blend = drawableBlend(view.transform.blendMode);
  constants.alpha = drawableAlpha(view.transform.alpha);
  if (litMode) {
    copyMatrix(constants.normalWorld, objectMatrix.inverse());
    constants.shine = context.transform.shine;
  }
  const bool aligned = !cameraMode && placeAligned(constants, projection, renderBuffer.width, renderBuffer.height,
                                                   image, context.transform.sampler, context.vertexList);

  auto lock = Direct3D.lock();
  Gpu::Context& c = *Direct3D.context;
  updateObjectConstants(constants);
  setDrawStates(context.transform.sampler, context.transform.backFace != 0, context.vertexList != nullptr);

  std::unique_ptr<Media::ResourceBuffer> backdrop;
  std::shared_ptr<Gpu::ShaderResourceView> t1;
  if (constants.blend != 0) {
    backdrop = renderBuffer.createResourceBuffer(true);
    t1 = backdrop->createShaderResourceView();
    c.setShaderResources(Gpu::ShaderStage::kPixel, 1, 1, &t1);
  }
  std::shared_ptr<Media::VertexList> vertexList = context.vertexList;
  if (!vertexList) {
    vertexList = Media::VertexListQuadPosUv::setRectangle(static_cast<float>(image.width),
                                                          static_cast<float>(image.height));
  }

  if (litMode) {
    Media::ResourceBuffer* work[5] = {&renderBuffer.getWorkBufferDepthA(), &renderBuffer.getWorkBufferColor(),
                                      &renderBuffer.getWorkBufferDepthB(), &renderBuffer.getWorkBufferVectorA(),
                                      &renderBuffer.getWorkBufferVectorB()};
    Direct3D.setRenderTargetAndUnorderedAccess(renderBuffer, 5, work);
    vertexList->bindDrawShaderLight();
    std::shared_ptr<Gpu::ShaderResourceView> t0 = image.createShaderResourceView();
    c.setShaderResources(Gpu::ShaderStage::kPixel, 0, 1, &t0);
    vertexList->drawWithNormals();
    unbindTextures(c);
    c.setRenderTargets(0, nullptr);
  } else if (cameraMode) {
    bindCameraTargets(renderBuffer);
    vertexList->bindDrawShaderDepth();
    drawVertexList(image, *vertexList);
  } else if (aligned && image.isShared() && renderBuffer.takesLayers()) {
    // A picture nobody writes (a kept still picture) waits to be drawn with the next ones in one pass.
    renderBuffer.addLayer(image.createShaderResourceView(), -constants.texelOffset[0], -constants.texelOffset[1],
                          image.width, image.height);
  } else {
    // A picture laid exactly (at full opacity, with the normal blend) over the whole frame as its first drawing
    // writes every pixel: the frame's waiting clear is dropped and the picture written with blending off. "over"
    // transparent black is the picture itself, so the pixels are those of the cleared frame drawn over, and
    // nothing of what the texture held before is read.
    const bool covers = aligned && coversTarget(constants.texelOffset, image.width, image.height,
                                                renderBuffer.width, renderBuffer.height);
    // A movie picture so laid waits instead, as the ground of the kept pictures that follow: one pass then reads
    // its planes and the pictures over it and writes the frame once.
    if (covers && image.isPlanar() &&
        renderBuffer.setBasePlanes(image.planes, constants.texelOffset[0], constants.texelOffset[1])) {
      return;
    }
    const bool replaces = covers && renderBuffer.replaceWaitingClear();
    Direct3D.setRenderTarget(renderBuffer);
    vertexList->bindDrawShader();
    if (aligned && !image.isPlanar()) {
      Direct3D.bindPixelShader(&shaderList->objectPixelShader(Resource::ShaderList::kObjectTexturedAligned));
    }
    const auto draw = [&] {
      Direct3D.setRenderTarget(renderBuffer);
      if (image.isPlanar()) {
        drawPlanes(*image.planes, *vertexList, aligned);
      } else {
        drawVertexList(image, *vertexList);
      }
    };
    const auto& over = blendStateList->get(BlendStateList::kPremultipliedOver);
    if (replaces) {
      Direct3D.bindBlendState(blendStateList->get(BlendStateList::kReplace), nullptr);
      draw();
      Direct3D.bindBlendState(over, nullptr);
    } else {
      drawInParts(constants, renderBuffer.getFormat(), t1, over, draw);
    }
  }
}

void OutputShaderEffect::drawObjectPlain(Render::VideoRenderContext& context, Media::RenderBuffer& renderBuffer,
                                         Media::ResourceBuffer& image) {
  image.materialize();
  // Render buffer pixel p shows image pixel p + offset. A position that a script made NaN, infinite or too large
  // for the pixel grid is kept finite first: it places the image beyond any frame, so nothing is drawn, as the
  // transformed path draws nothing for it.
  const auto offsetOf = [](double image, double frame, double centre, double position) {
    constexpr double kBeyond = 1 << 30;
    const double v = (image - frame) * 0.5 + (centre - position);
    if (std::isnan(v)) return static_cast<int32_t>(kBeyond);
    const double rounded = v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5);
    return static_cast<int32_t>(std::clamp(rounded, -kBeyond, kBeyond));
  };
  const int32_t offset[2] = {
      offsetOf(image.width, renderBuffer.width, context.transform.cx, context.transform.x),
      offsetOf(image.height, renderBuffer.height, context.transform.cy, context.transform.y)};

  const Render::OutputView view = context.getOutputView();
  const int32_t blend = drawableBlend(view.transform.blendMode);
  const float alpha = drawableAlpha(view.transform.alpha);
  uint8_t block[16] = {};
  auto lock = Direct3D.lock();
  const std::shared_ptr<Gpu::Buffer>& constants = shaderList->constantBuffer;
  const auto& over = blendStateList->get(BlendStateList::kPremultipliedOver);
  if (blend != 0) {
    std::unique_ptr<Media::ResourceBuffer> backdrop = renderBuffer.createResourceBuffer(true);
    // Where the frame clamps a negative composition, its two parts are drawn apart against the same backdrop.
    const BlendStateList::Parts parts = BlendStateList::partsOf(blend, renderBuffer.getFormat());
    for (int part = 0; part < parts.count; ++part) {
      std::memcpy(block, &parts.values[part], 4);
      std::memcpy(block + 4, &alpha, 4);
      std::memcpy(block + 8, offset, 8);
      Media::ConstantBufferCommon::update(constants, block);
      // The two-source draw binds no constants of its own.
      Direct3D.context->setConstantBuffers(Gpu::ShaderStage::kPixel, 0, 1, &constants);
      shaderList->pixelShader(BuiltInShader::kPlainBlend)
          .draw(renderBuffer, image, *backdrop, part == 0 ? over : blendStateList->reverseSubtract());
    }
  } else {
    std::memcpy(block, &alpha, 4);
    std::memcpy(block + 4, offset, 8);
    Media::ConstantBufferCommon::update(constants, block);
    shaderList->pixelShader(BuiltInShader::kPlainAlpha).draw(renderBuffer, image, constants, over);
  }
}

template <class Target>
void OutputShaderEffect::drawFlat(Target& target, Media::ResourceBuffer& source, const Matrix4& matrix, float offsetX,
                                  float offsetY, float alpha,
                                  int32_t blend, const std::shared_ptr<Gpu::SamplerState>& sampler, bool backFace,
                                  const std::shared_ptr<Media::VertexList>& vertexList, int blendStateOverride) {
  const Matrix4 screen = Render::OutputView::getScreenMatrix(offsetX, offsetY, static_cast<float>(target.width),
                                                             static_cast<float>(target.height));
  const Matrix4 projection = matrix * screen;
  ObjectConstants constants{};
  copyMatrix(constants.projection, projection);
  constants.alpha = alpha;
  constants.blend = blend;
  // Another blend state (added, replacing) keeps the sampled form.
  const bool aligned = blendStateOverride < 0 &&
                       placeAligned(constants, projection, target.width, target.height, source, sampler, vertexList);

  auto lock = Direct3D.lock();
  Gpu::Context& c = *Direct3D.context;
  updateObjectConstants(constants);
  setDrawStates(sampler, backFace, vertexList != nullptr);
  std::unique_ptr<Media::ResourceBuffer> backdrop;
  std::shared_ptr<Gpu::ShaderResourceView> t1;
  if (blend != 0) {
    if constexpr (std::is_same_v<Target, Media::RenderBuffer>) {
      backdrop = target.createResourceBuffer(true);
    } else {
      backdrop = target.clone();
    }
    t1 = backdrop->createShaderResourceView();
    c.setShaderResources(Gpu::ShaderStage::kPixel, 1, 1, &t1);
  }
  const auto& state = blendStateList->get(blendStateOverride >= 0 ? blendStateOverride
                                                                  : BlendStateList::kPremultipliedOver);
  if (blendStateOverride >= 0) Direct3D.bindBlendState(state, nullptr);
  std::shared_ptr<Media::VertexList> list = vertexList;
  if (!list) {
    list = Media::VertexListQuadPosUv::setRectangle(static_cast<float>(source.width),
                                                    static_cast<float>(source.height));
  }
  list->bindDrawShader();
  if (aligned) Direct3D.bindPixelShader(&shaderList->objectPixelShader(Resource::ShaderList::kObjectTexturedAligned));
  drawInParts(constants, target.getFormat(), t1, state, [&] {
    Direct3D.setRenderTarget(target);
    drawVertexList(source, *list);
  });
}

void OutputShaderEffect::drawObjectToBuffer(const DrawState& state, Media::ResourceBuffer& target,
                                            Media::ResourceBuffer& source,
                                            const std::shared_ptr<Media::VertexList>& vertexList) {
  drawFlat(target, source, state.matrix, 0.0f, 0.0f, drawableAlpha(state.alpha), state.blend, state.sampler, state.backFace,
           vertexList, state.blend >= 20 ? BlendStateList::kAdd : -1);
}

void OutputShaderEffect::drawObjectToImage(Render::VideoRenderContext& context, Media::ResourceBuffer& target,
                                           Media::ResourceBuffer& source) {
  const Render::OutputView view = context.getOutputView();
  drawFlat(target, source, view.getObjectMatrix(), view.transform.x, view.transform.y, 1.0f, 0,
           context.transform.sampler, false, context.vertexList,
           -1);
}

void OutputShaderEffect::drawImageWithMatrix(const DrawState& state, Media::RenderBuffer& renderBuffer,
                                             Media::ResourceBuffer& image, bool keepBlendState) {
  drawFlat(renderBuffer, image, state.matrix, 0.0f, 0.0f, drawableAlpha(state.alpha), 0, state.sampler, false, nullptr,
           keepBlendState ? -1 : BlendStateList::kReplace);
}

void OutputShaderEffect::applyLights(Media::RenderBuffer& renderBuffer, const Vector4 corners[4]) {
  // The quad's corners in strip order carry the view vectors of the first, second, fourth and third corner.
  const Vector4* at[4] = {&corners[0], &corners[1], &corners[3], &corners[2]};
  const float positions[4][3] = {{-1, 1, 0}, {1, 1, 0}, {-1, -1, 0}, {1, -1, 0}};
  Media::Vertex40 quad[4] = {};
  for (int i = 0; i < 4; ++i) {
    std::memcpy(quad[i].position, positions[i], sizeof(quad[i].position));
    quad[i].normal[0] = at[i]->x;
    quad[i].normal[1] = at[i]->y;
    quad[i].normal[2] = at[i]->z;
  }

  LightConstants lights{};
  const size_t count = std::min<size_t>(renderBuffer.lights.size(), 8);
  lights.lightNum = static_cast<int32_t>(count);
  float remainder[3] = {1, 1, 1};
  for (size_t i = 0; i < count; ++i) {
    const auto& record = renderBuffer.lights[i];
    std::memcpy(lights.source[i], record.data(), 32);
    int32_t type;
    float color[3], rest;
    std::memcpy(&type, record.data(), 4);
    std::memcpy(color, record.data() + 16, 12);
    std::memcpy(&rest, record.data() + 28, 4);
    for (int k = 0; k < 3; ++k) {
      if (type == 0) lights.ambient[k] += color[k];
      remainder[k] *= rest;
    }
  }
  for (int k = 0; k < 3; ++k) lights.ambient[k] += remainder[k];

  std::shared_ptr<Gpu::Buffer> block;
  Media::ConstantBufferCommon::create(block, &lights, sizeof(lights));

  auto lock = Direct3D.lock();
  Gpu::Context& c = *Direct3D.context;
  if (!lightQuad_.buffer) {
    Media::VertexBufferCommon::create(lightQuad_, quad, 4, sizeof(Media::Vertex40));
    lightQuad_.topology = Gpu::kTopologyTriangleStrip;
  } else {
    c.updateSubresource(lightQuad_.buffer, quad);
  }
  // The opaque surfaces in the frame, then the transparent layer in its work buffer. A light above 1 cannot
  // reach the multiplying blend of a fixed-point target (it clamps the shader's output first): there the shader
  // multiplies a copy of the target itself and writes the product.
  const std::pair<Media::ResourceBuffer*, Media::ResourceBuffer*> passes[2] = {
      {nullptr, &renderBuffer.getWorkBufferVectorA()},
      {&renderBuffer.getWorkBufferColor(), &renderBuffer.getWorkBufferVectorB()}};
  for (const auto& [target, normals] : passes) {
    const int format = target ? target->getFormat() : renderBuffer.format;
    std::unique_ptr<Media::ResourceBuffer> under;
    std::shared_ptr<Gpu::ShaderResourceView> t1;
    if (BlendStateList::clampsShaderOutput(format)) {
      // Copied before the pass's states are bound: the copy may draw with states of its own.
      under = target ? target->clone() : renderBuffer.createResourceBuffer(true);
      t1 = under->createShaderResourceView();
    }
    c.setConstantBuffers(Gpu::ShaderStage::kPixel, 0, 1, &block);
    Direct3D.bindRasterizerState(rasterizerStateList->get(RasterizerStateList::kSolid));
    Direct3D.bindVertexShader(&shaderList->objectVertexShader(BuiltInShader::kPassVertex));
    if (under) {
      Direct3D.bindBlendState(blendStateList->get(BlendStateList::kReplace), nullptr);
      Direct3D.bindPixelShader(&shaderList->objectPixelShader(BuiltInShader::kLightingOnFramePixel));
    } else {
      Direct3D.bindBlendState(blendStateList->get(BlendStateList::kMultiplyColor), nullptr);
      Direct3D.bindPixelShader(&shaderList->objectPixelShader(BuiltInShader::kLightingPixel));
    }
    if (target) {
      Direct3D.setRenderTarget(*target);
    } else {
      Direct3D.setRenderTarget(renderBuffer);
    }
    bindTextures(c, normals->createShaderResourceView(), t1);
    Direct3D.drawVertexBuffer(lightQuad_);
    unbindTextures(c);
    c.setRenderTargets(0, nullptr);
  }
}

void OutputShaderEffect::resolveTransparency(Media::RenderBuffer& renderBuffer) {
  Media::VertexBufferCommon quad;
  const Media::Vertex40 corners[4] = {{{-1, 1, 0}, {0, 0, -1}, {}},
                                      {{1, 1, 0}, {0, 0, -1}, {}},
                                      {{-1, -1, 0}, {0, 0, -1}, {}},
                                      {{1, -1, 0}, {0, 0, -1}, {}}};
  Media::VertexBufferCommon::create(quad, corners, 4, sizeof(Media::Vertex40));
  quad.topology = Gpu::kTopologyTriangleStrip;

  auto lock = Direct3D.lock();
  bindCameraTargets(renderBuffer);
  Direct3D.bindVertexShader(&shaderList->objectVertexShader(BuiltInShader::kPassVertex));
  Direct3D.bindPixelShader(&shaderList->objectPixelShader(BuiltInShader::kResolvePixel));
  Direct3D.bindBlendState(blendStateList->get(BlendStateList::kPremultipliedOver), nullptr);
  Direct3D.bindRasterizerState(rasterizerStateList->get(RasterizerStateList::kSolid));
  Direct3D.drawVertexBuffer(quad);
  Direct3D.context->setRenderTargets(0, nullptr);
}

}  // namespace Effect
