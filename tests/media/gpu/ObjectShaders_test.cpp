#include <cmath>

#include "media/gpu/GpuPixels.h"
#include "media/gpu/MediaGpuTest.h"
#include "media/gpu/ConstantBufferCommon.h"
#include "media/gpu/VertexBufferCommon.h"
#include "media/gpu/VertexListQuadPosColor.h"
#include "media/gpu/VertexListQuadPosColorNorm.h"
#include "media/gpu/VertexListQuadPosUv.h"
#include "media/gpu/VertexListQuadPosUvCommon.h"
#include "platform/gpu/ShaderResourceView.h"

namespace {

using kvtest::Rgba;
using Resource::ShaderList;

// The object set's 160-byte block.
struct ObjectConstant {
  float projection[4][4];
  float alpha;
  int32_t blend;
  float unused0[2];
  float normalWorld[4][4];
  float shine;
  float unused1[3];
};
static_assert(sizeof(ObjectConstant) == ShaderList::kObjectConstantSize);

// Depth values: a fragment at z has depth 51.2 / z, smaller being nearer; z in 0..1 makes depths from 51.2.
constexpr float zAt(float depth) { return 51.2f / depth; }

// Draws coloured quads in depth into a frame with the five work buffers bound, as the 3-D output stage does.
class ObjectShaders : public kvtest::MediaGpuTest {
 protected:
  void SetUp() override {
    MediaGpuTest::SetUp();
    ObjectConstant c{};
    for (int i = 0; i < 4; ++i) c.projection[i][i] = c.normalWorld[i][i] = 1;
    c.alpha = 1;
    c.shine = 0.5f;
    Media::ConstantBufferCommon::update(resources->shaders.objectConstantBuffer, &c);
  }

  std::unique_ptr<Media::RenderBuffer> frame(uint32_t w, uint32_t h, const Rgba& c) {
    auto f = kvtest::frameOf(w, h, c);
    f->getWorkBufferDepthA();
    f->getWorkBufferColor();
    f->getWorkBufferDepthB();
    f->getWorkBufferVectorA();
    f->getWorkBufferVectorB();
    return f;
  }
  void bindTargets(Media::RenderBuffer& f) {
    Media::ResourceBuffer* work[5] = {f.workBuffers[0].get(), f.workBuffers[1].get(), f.workBuffers[2].get(),
                                      f.workBuffers[3].get(), f.workBuffers[4].get()};
    service->setRenderTargetAndUnorderedAccess(f, 5, work);
    const auto& constants = resources->shaders.objectConstantBuffer;
    service->context->setConstantBuffers(Gpu::ShaderStage::kVertex, 0, 1, &constants);
    service->context->setConstantBuffers(Gpu::ShaderStage::kPixel, 0, 1, &constants);
    service->bindRasterizerState(resources->rasterizerStates.get(Shader::RasterizerStateList::kSolid));
    service->bindBlendState(resources->blendStates.get(Shader::BlendStateList::kPremultipliedOver), nullptr);
  }
  void drawObjects(Media::RenderBuffer& f, Media::VertexList& list, bool withNormals = false) {
    auto lock = service->lock();
    bindTargets(f);
    if (withNormals) {
      list.bindDrawShaderLight();
      list.drawWithNormals();
    } else {
      list.bindDrawShaderDepth();
      list.draw();
    }
    service->context->setRenderTargets(0, nullptr);
  }
  // A pass over the whole frame with vertex shader 6 (normal (0, 0, -1) unless given).
  void drawPass(int pixelShader, const float normal[3] = nullptr) {
    const float n[3] = {normal ? normal[0] : 0, normal ? normal[1] : 0, normal ? normal[2] : -1};
    Media::Vertex40 corners[4] = {{{-1, 1, 0}, {n[0], n[1], n[2]}, {}},
                                  {{1, 1, 0}, {n[0], n[1], n[2]}, {}},
                                  {{-1, -1, 0}, {n[0], n[1], n[2]}, {}},
                                  {{1, -1, 0}, {n[0], n[1], n[2]}, {}}};
    Media::VertexBufferCommon quad;
    Media::VertexBufferCommon::create(quad, corners, 4, sizeof(Media::Vertex40));
    quad.topology = Gpu::kTopologyTriangleStrip;
    service->bindVertexShader(&resources->shaders.objectVertexShader(ShaderList::kObjectVertexPass));
    service->bindPixelShader(&resources->shaders.objectPixelShader(pixelShader));
    service->drawVertexBuffer(quad);
  }
  std::vector<float> readDepth(Media::ResourceBuffer& depth) {
    Media::RenderBuffer copy(41, {1, 0});
    copy.createTexture2D(depth.width, depth.height);
    service->context->copyResource(copy.texture, depth.texture);
    auto image = copy.readImageBuffer();
    std::vector<float> values;
    for (uint32_t y = 0; y < depth.height; ++y) {
      for (uint32_t x = 0; x < depth.width; ++x) {
        float v;
        std::memcpy(&v, image->row(y) + 4 * x, 4);
        values.push_back(v);
      }
    }
    return values;
  }
};

// A quad over clip x0..x1 (full height) at depth d, in a straight-alpha colour.
void addQuad(Media::VertexListQuadPosColor& list, float x0, float x1, float depth, const Rgba& c) {
  float z = zAt(depth);
  for (auto [x, y] : {std::pair{x0, -1.0f}, std::pair{x1, -1.0f}, std::pair{x1, 1.0f}, std::pair{x0, 1.0f}}) {
    list.vertices.push_back({x, y, z, c[0], c[1], c[2], c[3]});
  }
}

// Two overlapping opaque quads: the nearer one shows in the overlap whichever is drawn first, in one draw or
// in two; a fragment at most half a unit behind the stored depth is drawn with partial coverage and stores
// nothing; near-opaque alpha counts as opaque and near-zero alpha is dropped.
TEST_F(ObjectShaders, NearerSurfacesHideFartherOnesInEitherOrder) {
  const Rgba red = {1, 0, 0, 1}, green = {0, 1, 0, 1}, blue = {0, 0, 1, 1};
  for (int order = 0; order < 4; ++order) {
    SCOPED_TRACE(testing::Message() << "order " << order);
    auto f = frame(8, 2, {0, 0, 0, 0});
    Media::VertexListQuadPosColor far, nearer;
    addQuad(far, -1, 0.5f, 102.4f, red);      // pixels 0 to 5
    addQuad(nearer, -0.5f, 1, 64.0f, green);  // pixels 2 to 7
    bool farFirst = order % 2 == 0;
    if (order < 2) {
      Media::VertexListQuadPosColor both;  // one draw of two quads
      both.vertices = (farFirst ? far : nearer).vertices;
      for (const auto& v : (farFirst ? nearer : far).vertices) both.vertices.push_back(v);
      drawObjects(*f, both);
    } else {
      drawObjects(*f, farFirst ? far : nearer);
      drawObjects(*f, farFirst ? nearer : far);
    }
    kvtest::Pixels pixels = kvtest::readPixels(*f);
    EXPECT_EQ(pixels.at(0, 0), red);
    EXPECT_EQ(pixels.at(3, 1), green);
    EXPECT_EQ(pixels.at(4, 0), green);
    EXPECT_EQ(pixels.at(7, 0), green);
    std::vector<float> depth = readDepth(*f->workBuffers[0]);
    EXPECT_FLOAT_EQ(depth[0], 102.4f);
    EXPECT_FLOAT_EQ(depth[4], 64.0f);
  }

  auto f = frame(8, 1, {0, 0, 0, 0});
  Media::VertexListQuadPosColor base, partial, nearlyOpaque, invisible;
  addQuad(base, -1, 1, 64.0f, green);
  drawObjects(*f, base);
  addQuad(partial, -1, -0.5f, 64.25f, blue);                  // pixels 0, 1: coverage 0.25
  addQuad(nearlyOpaque, -0.5f, 0, 56.0f, {0, 0, 1, 0.995f});  // pixels 2, 3
  addQuad(invisible, 0, 0.5f, 56.0f, {1, 1, 1, 0.0005f});     // pixels 4, 5
  drawObjects(*f, partial);
  drawObjects(*f, nearlyOpaque);
  drawObjects(*f, invisible);
  kvtest::Pixels pixels = kvtest::readPixels(*f);
  EXPECT_NEAR(pixels.at(0, 0)[1], 0.75f, 1e-3);
  EXPECT_NEAR(pixels.at(0, 0)[2], 0.25f, 1e-3);
  EXPECT_TRUE(kvtest::near(pixels.at(2, 0), {0, 1 - 0.995f, 0.995f, 1}));
  EXPECT_EQ(pixels.at(4, 0), green);
  std::vector<float> depth = readDepth(*f->workBuffers[0]);
  EXPECT_FLOAT_EQ(depth[0], 64.0f);
  EXPECT_FLOAT_EQ(depth[2], 56.0f);
  EXPECT_FLOAT_EQ(depth[4], 64.0f);
  EXPECT_EQ(kvtest::readPixels(*f->workBuffers[1]).at(4, 0), (Rgba{0, 0, 0, 0}));  // nothing joined the layer
}

// Translucent surfaces merge into one layer (in front of it or behind it), an opaque surface in front of the
// layer removes it, and the resolve pass draws the layer where it lies in front of the opaque surface.
TEST_F(ObjectShaders, TranslucentSurfacesMergeIntoOneLayerThatTheResolveDraws) {
  auto f = frame(8, 1, {0, 0, 0, 0});
  Media::VertexListQuadPosColor opaque, translucent, behind, cover;
  addQuad(opaque, -1, 1, 102.4f, {1, 0, 0, 1});
  addQuad(translucent, -1, 1, 64.0f, {0, 1, 0, 0.5f});
  addQuad(behind, -1, 0, 80.0f, {1, 1, 0, 0.5f});  // left half, behind the layer but in front of the red
  addQuad(cover, 0, 1, 56.0f, {0, 0, 1, 1});       // right half, in front of the layer
  for (auto* list : {&opaque, &translucent, &behind, &cover}) drawObjects(*f, *list);
  kvtest::Pixels before = kvtest::readPixels(*f);
  EXPECT_EQ(before.at(1, 0), (Rgba{1, 0, 0, 1}));  // translucent fragments write only the layer
  EXPECT_EQ(before.at(6, 0), (Rgba{0, 0, 1, 1}));
  kvtest::Pixels layer = kvtest::readPixels(*f->workBuffers[1]);
  EXPECT_TRUE(kvtest::near(layer.at(1, 0), {0.25f, 0.75f, 0, 0.75f}));  // yellow x (1 - 0.5) + green
  EXPECT_EQ(layer.at(6, 0), (Rgba{0, 0, 0, 0}));
  std::vector<float> layerDepth = readDepth(*f->workBuffers[2]);
  EXPECT_FLOAT_EQ(layerDepth[1], 64.0f);
  EXPECT_FLOAT_EQ(layerDepth[6], readDepth(*f->workBuffers[0])[6]);

  {
    auto lock = service->lock();
    Media::ResourceBuffer* work[3] = {f->workBuffers[0].get(), f->workBuffers[1].get(), f->workBuffers[2].get()};
    service->setRenderTargetAndUnorderedAccess(*f, 3, work);
    service->bindBlendState(resources->blendStates.get(Shader::BlendStateList::kPremultipliedOver), nullptr);
    drawPass(ShaderList::kObjectResolve);
    service->context->setRenderTargets(0, nullptr);
  }
  kvtest::Pixels after = kvtest::readPixels(*f);
  EXPECT_TRUE(kvtest::near(after.at(1, 0), {0.5f, 0.75f, 0, 1}));
  EXPECT_EQ(after.at(6, 0), (Rgba{0, 0, 1, 1}));
}

// The normal forms store the facing normal (negated on back faces) with the shine: the opaque surface's in u4,
// the translucent layer's in u5.
TEST_F(ObjectShaders, NormalFormsStoreTheFacingNormals) {
  auto f = frame(4, 1, {0, 0, 0, 0});
  auto quad = [](Media::VertexListQuadPosColorNorm& list, float x0, float x1, float depth, const float n[3],
                 const Rgba& c, bool clockwise) {
    float z = zAt(depth);
    std::pair<float, float> corners[4] = {{x0, -1}, {x1, -1}, {x1, 1}, {x0, 1}};  // counter-clockwise on screen
    if (clockwise) std::swap(corners[1], corners[3]);
    for (auto [x, y] : corners) list.vertices.push_back({x, y, z, n[0], n[1], n[2], c[0], c[1], c[2], c[3]});
  };
  const float toViewer[3] = {0, 0, -1}, side[3] = {1, 0, 0};
  Media::VertexListQuadPosColorNorm back, front, translucent;
  quad(back, -1, 0, 80, toViewer, {1, 0, 0, 1}, false);
  quad(front, 0, 1, 80, toViewer, {1, 0, 0, 1}, true);
  quad(translucent, -1, 0, 60, side, {0, 1, 0, 0.5f}, false);
  for (auto* list : {&back, &front, &translucent}) drawObjects(*f, *list, true);
  kvtest::Pixels opaqueNormals = kvtest::readPixels(*f->workBuffers[3]);
  kvtest::Pixels layerNormals = kvtest::readPixels(*f->workBuffers[4]);
  EXPECT_EQ(opaqueNormals.at(0, 0), (Rgba{0, 0, 1, 0.5f}));
  EXPECT_EQ(opaqueNormals.at(3, 0), (Rgba{0, 0, -1, 0.5f}));
  EXPECT_EQ(layerNormals.at(0, 0), (Rgba{-1, 0, 0, 0.5f}));
  EXPECT_EQ(layerNormals.at(3, 0), (Rgba{0, 0, 0, -1}));
}

// The flat textured pair composes with a blend mode against the frame bound at t1 and scales by the vertex alpha
// times the block's alpha.
TEST_F(ObjectShaders, TexturedQuadComposesWithTheFrame) {
  ObjectConstant c{};
  for (int i = 0; i < 4; ++i) c.projection[i][i] = c.normalWorld[i][i] = 1;
  c.alpha = 0.5f;
  c.blend = 3;  // multiply
  Media::ConstantBufferCommon::update(resources->shaders.objectConstantBuffer, &c);
  const Rgba source = {0.5f, 0.25f, 1, 1}, frameColor = {0.5f, 0.5f, 0.25f, 1};
  auto texture = kvtest::gpuImage(4, 4, source);
  auto frameCopy = kvtest::gpuImage(4, 4, frameColor);
  auto f = kvtest::frameOf(4, 4, frameColor);
  auto quad = Media::VertexListQuadPosUv::setRectangle(2, 2);  // the whole clip space
  {
    auto lock = service->lock();
    service->setRenderTarget(*f);
    const auto& constants = resources->shaders.objectConstantBuffer;
    service->context->setConstantBuffers(Gpu::ShaderStage::kVertex, 0, 1, &constants);
    service->context->setConstantBuffers(Gpu::ShaderStage::kPixel, 0, 1, &constants);
    std::shared_ptr<Gpu::ShaderResourceView> views[2] = {texture->createShaderResourceView(),
                                                         frameCopy->createShaderResourceView()};
    service->context->setShaderResources(Gpu::ShaderStage::kPixel, 0, 2, views);
    service->bindPixelSampler0(resources->samplerStates.get(Shader::SamplerStateList::kLinearClamp));
    service->bindRasterizerState(resources->rasterizerStates.get(Shader::RasterizerStateList::kSolid));
    service->bindBlendState(resources->blendStates.get(Shader::BlendStateList::kPremultipliedOver), nullptr);
    quad->bindDrawShader();
    quad->draw();
    std::shared_ptr<Gpu::ShaderResourceView> none[2];
    service->context->setShaderResources(Gpu::ShaderStage::kPixel, 0, 2, none);
    service->context->setRenderTargets(0, nullptr);
  }
  Rgba want;
  for (int k = 0; k < 3; ++k) want[k] = source[k] * frameColor[k] * 0.5f + frameColor[k] * (1 - 0.5f);
  want[3] = 0.5f + 1 * (1 - 0.5f);
  EXPECT_TRUE(kvtest::near(kvtest::readPixels(*f).at(2, 1), want));
}

// The light of one directional light plus ambient multiplies the frame's colour; pixels without a surface keep
// theirs.
TEST_F(ObjectShaders, LightingPassMultipliesTheFrameByTheLight) {
  const float shine = 0.5f;
  auto normals = kvtest::gpuImage(2, 1, [&](uint32_t x, uint32_t) {
    return x == 0 ? Rgba{0, 0, -1, shine} : Rgba{0, 0, 0, -1};
  });
  struct Lights {
    float records[8][8];
    int32_t count;
    float ambient[3];
  } lights{};
  static_assert(sizeof(Lights) == 272);
  const float L[3] = {0, 0.6f, -0.8f}, colour[4] = {1, 0.5f, 0.25f, 1}, ambient[3] = {0.1f, 0.2f, 0.3f};
  int32_t one = 1, other = 2;
  std::memcpy(&lights.records[0][0], &one, 4);
  std::memcpy(&lights.records[0][1], L, sizeof(L));
  std::memcpy(&lights.records[0][4], colour, sizeof(colour));
  std::memcpy(&lights.records[1][0], &other, 4);  // another type adds nothing
  for (int k = 4; k < 8; ++k) lights.records[1][k] = 100;
  lights.count = 2;
  std::memcpy(lights.ambient, ambient, sizeof(ambient));
  std::shared_ptr<Gpu::Buffer> constants;
  Media::ConstantBufferCommon::create(constants, &lights, sizeof(lights));

  const float view[3] = {0.6f, 0, -0.8f};
  auto f = kvtest::frameOf(2, 1, {0.5f, 0.5f, 0.5f, 1});
  {
    auto lock = service->lock();
    service->setRenderTarget(*f);
    service->context->setConstantBuffers(Gpu::ShaderStage::kPixel, 0, 1, &constants);
    auto srv = normals->createShaderResourceView();
    service->context->setShaderResources(Gpu::ShaderStage::kPixel, 0, 1, &srv);
    service->bindRasterizerState(resources->rasterizerStates.get(Shader::RasterizerStateList::kSolid));
    service->bindBlendState(resources->blendStates.get(Shader::BlendStateList::kMultiplyColor), nullptr);
    drawPass(ShaderList::kObjectLighting, view);
    std::shared_ptr<Gpu::ShaderResourceView> none;
    service->context->setShaderResources(Gpu::ShaderStage::kPixel, 0, 1, &none);
    service->context->setRenderTargets(0, nullptr);
  }
  // The lighting formula for n = (0, 0, -1), v = view, light direction L.
  double n[3] = {0, 0, -1}, v[3] = {view[0], view[1], view[2]};
  auto dot = [](const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; };
  auto sat = [](double x) { return std::clamp(x, 0.0, 1.0); };
  double l[3] = {L[0], L[1], L[2]}, h[3] = {v[0] + l[0], v[1] + l[1], v[2] + l[2]};
  double hl = std::sqrt(dot(h, h));
  for (double& c : h) c /= hl;
  double r = (1 - shine) * (1 - shine), r2 = r * r;
  double NdotV = sat(dot(n, v)), gV = std::sqrt(NdotV * NdotV * (1 - r2) + r2);
  double F = 0.04 + 0.96 * std::pow(1 - sat(dot(h, l)), 5);
  double NdotL = sat(dot(n, l)), NdotH = sat(dot(n, h));
  double q = NdotH * NdotH * (r2 - 1) + 1, D = r2 / (q * q);
  double V = 0.5 / (NdotL * gV + NdotV * std::sqrt(NdotL * NdotL * (1 - r2) + r2) + 0.00001);
  double term = (D * V * F + (1 - F)) * NdotL;
  Rgba want;
  for (int k = 0; k < 3; ++k) want[k] = float(0.5 * (ambient[k] + term * colour[k]));
  want[3] = 1;  // alpha kept
  kvtest::Pixels pixels = kvtest::readPixels(*f);
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(pixels.at(0, 0)[k], want[k], kvtest::halfTolerance(want[k]) + 1e-4) << k;
  EXPECT_EQ(pixels.at(1, 0), (Rgba{0.5f, 0.5f, 0.5f, 1}));
}

}  // namespace
