/*
 * Tests the GPU layer end to end through the kvtest::GpuTest fixture, whose helpers make textures,
 * views, constant buffers and shaders and read texture bytes back. Most tests bind resources on
 * context(), record a pass with fullFrame or a dispatch, then call readBack and compare bytes with
 * values worked out by hand. The later tests reach the upload ring and texture pool through
 * device->core() and check their byte and reuse counters between calls. halfToFloat decodes the
 * 16-bit float read-backs, and pass timing is checked by summing the commands recorded while it is
 * on.
 */
#include <cmath>
#include <thread>

#include "GpuTestDevice.h"
#include "platform/gpu/BlendState.h"
#include "platform/gpu/DeviceCore.h"
#include "platform/gpu/GpuShaders.h"
#include "platform/gpu/RasterizerState.h"
#include "platform/gpu/SamplerState.h"
#include "platform/gpu/TexturePool.h"
#include "platform/gpu/UploadRing.h"

namespace {

using GpuLayer = kvtest::GpuTest;

// Decodes an IEEE half: 5 exponent bits and 10 mantissa bits. A zero exponent is subnormal, m ×
// 2^-24; otherwise the hidden bit is added, so 0x3C00 (e 15, m 0) gives 0x400 × 2^-10 = 1.0.
// Exponent 31 gets no special case, so callers read back only finite halves.
float halfToFloat(uint16_t h) {
  int e = (h >> 10) & 0x1f, m = h & 0x3ff;
  float v = e == 0 ? std::ldexp(float(m), -24) : std::ldexp(float(m | 0x400), e - 25);
  return (h & 0x8000) ? -v : v;
}

// Draws a full-frame pass of ps into target with the given bindings.
void fullFrame(kvtest::GpuTest& t, Gpu::Context& c, const std::shared_ptr<Gpu::Shader>& vs,
               const std::shared_ptr<Gpu::Shader>& ps, const std::shared_ptr<Gpu::RenderTargetView>& target) {
  // The lock is taken before any state is set, so the bindings and the draw stay together.
  // TwoThreadsDrawInTurn already holds a lock from the same context while it calls this.
  auto lock = c.lock();
  const auto& d = target->texture()->desc();
  c.setRenderTargets(1, &target);
  // The viewport comes from the target's own description, so one helper serves targets of any
  // size, multisampled ones included.
  c.setViewport({0, 0, float(d.width), float(d.height), 0, 1});
  c.setPrimitiveTopology(Gpu::kTopologyTriangleList);
  c.setShader(Gpu::ShaderStage::kVertex, vs);
  c.setShader(Gpu::ShaderStage::kPixel, ps);
  // No vertex or index buffer is bound. The vertex shader must make the positions from
  // SV_VertexID, as the vertex shaders compiled in this file do.
  c.draw(3, 0);
  (void)t;
}

// Each case pairs a format code with its bytes per texel. Rows are uploaded with a pitch 8 bytes
// longer than the texel data, while readBack returns tight rows. Example: w 6 and 4 bytes give
// rowBytes 24 and pitch 32, so row 1 is compared at back+24 against data+32.
TEST_F(GpuLayer, EveryFormatUploadsAndReadsBackUnchanged) {
  struct Case {
    int format;
    uint32_t bytes;
  };
  const Case cases[] = {{2, 16}, {10, 8}, {11, 8}, {13, 8}, {28, 4}, {87, 4}, {88, 4}, {41, 4},
                        {42, 4}, {61, 1}, {65, 1}, {69, 2}, {16, 8}, {54, 2}, {56, 2}, {49, 2}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.format);
    const uint32_t w = 6, h = 3;
    uint32_t rowBytes = w * k.bytes, pitch = rowBytes + 8;
    std::vector<uint8_t> data(size_t(pitch) * h);
    // i × 7 + 3 wrapped to a byte makes neighbouring bytes differ, so a shifted row or a swapped
    // channel changes the comparison.
    for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 7 + 3);
    if (k.format == 10 || k.format == 54) {  // keep the halves finite
      // Masking the high byte of each half with 0x3b clears the sign and caps the exponent field
      // at 14. The half can never reach exponent 31 (infinity or NaN), which a float path need not
      // return bit for bit.
      for (size_t i = 1; i < data.size(); i += 2) data[i] &= 0x3b;
    }
    if (k.format == 2 || k.format == 16 || k.format == 41) {
      for (size_t i = 3; i < data.size(); i += 4) data[i] = 0x3f;
    }
    auto tex = texture(w, h, k.format, Gpu::kBindShaderResource, data.data(), pitch);
    ASSERT_TRUE(tex);
    std::vector<uint8_t> back = readBack(tex, k.bytes);
    for (uint32_t y = 0; y < h; ++y) {
      ASSERT_EQ(0, std::memcmp(back.data() + y * rowBytes, data.data() + y * pitch, rowBytes)) << "row " << y;
    }
  }
}

// Pixel x loads texel x + offset and multiplies it by scale, so the test covers a texture binding
// and a constant buffer in one draw.
TEST_F(GpuLayer, PixelShaderReadsTextureAndConstantBuffer) {
  auto vs = fullFrameVertexShader();
  auto ps = compile(Gpu::ShaderStage::kPixel,
                    "Texture2D<float4> texture0 : register(t0);\n"
                    "cbuffer Constant : register(b0) { float4 scale; int2 offset; };\n"
                    "float4 main(float4 pos : SV_Position) : SV_Target {\n"
                    "  return texture0.Load(int3(int2(pos.xy) + offset, 0)) * scale;\n"
                    "}\n");
  const uint8_t src[4 * 4] = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 130, 140, 150, 160};
  auto source = texture(4, 1, Gpu::Format::kR8G8B8A8Unorm, Gpu::kBindShaderResource, src, 16);
  auto target = texture(4, 1, Gpu::Format::kR8G8B8A8Unorm, Gpu::kBindRenderTarget);
  // scale fills 16 bytes and offset 8. pad brings the block to 32 bytes, because constant buffers
  // are sized in 16-byte units.
  struct {
    float scale[4];
    int32_t offset[2];
    int32_t pad[2];
  } block = {{2, 1, 1, 1}, {1, 0}, {}};
  auto cb = constants(&block, sizeof(block));
  auto view = srv(source);
  // These bindings are set outside fullFrame and stay on the context through its draw.
  context().setShaderResources(Gpu::ShaderStage::kPixel, 0, 1, &view);
  context().setConstantBuffers(Gpu::ShaderStage::kPixel, 0, 1, &cb);
  fullFrame(*this, context(), vs, ps, rtv(target));
  std::vector<uint8_t> out = readBack(target, 4);
  // Pixel x reads texel x + 1; the last pixel reads past the edge, which gives 0.
  EXPECT_EQ(out[0], 100);
  // Pixel 0 reads texel 1, (50, 60, 70, 80): red 50 × 2 = 100 and green 60 × 1 = 60. Pixel 1 reads
  // texel 2, whose red 90 gives 180.
  EXPECT_EQ(out[1], 60);
  EXPECT_EQ(out[4], 180);
  EXPECT_EQ(out[8], 255);  // 130 * 2 saturates
  for (int i = 12; i < 16; ++i) EXPECT_EQ(out[i], 0);
}

TEST_F(GpuLayer, ConstantBufferUpdatedBetweenDrawsGivesEachDrawItsContents) {
  auto vs = fullFrameVertexShader();
  auto ps = compile(Gpu::ShaderStage::kPixel,
                    "cbuffer Constant : register(b0) { float4 color; };\n"
                    "float4 main(float4 pos : SV_Position) : SV_Target { return color; }\n");
  auto a = texture(2, 2, Gpu::Format::kR8G8B8A8Unorm, Gpu::kBindRenderTarget);
  auto b = texture(2, 2, Gpu::Format::kR8G8B8A8Unorm, Gpu::kBindRenderTarget);
  float red[4] = {1, 0, 0, 1}, green[4] = {0, 1, 0, 1};
  // Sixteen bytes: one float4, matching the shader's single color.
  auto cb = constants(red, 16);
  context().setConstantBuffers(Gpu::ShaderStage::kPixel, 0, 1, &cb);
  fullFrame(*this, context(), vs, ps, rtv(a));
  context().updateSubresource(cb, green);  // no flush in between: both draws are in one submission
  fullFrame(*this, context(), vs, ps, rtv(b));
  // If the update had reached the buffer before the first draw ran, a would read green too. Red in
  // a and green in b show that each draw keeps the contents current when it was recorded.
  std::vector<uint8_t> outA = readBack(a, 4), outB = readBack(b, 4);
  EXPECT_EQ(outA[0], 255);
  EXPECT_EQ(outA[1], 0);
  EXPECT_EQ(outB[0], 0);
  EXPECT_EQ(outB[1], 255);
}

// A region copied within one texture, as Direct3D allows for regions that do not overlap.
TEST_F(GpuLayer, RegionCopiesWithinOneTexture) {
  const uint8_t texels[4 * 4] = {1, 2, 3, 4, 5, 6, 7, 8, 0, 0, 0, 0, 0, 0, 0, 0};
  auto tex = texture(4, 1, Gpu::Format::kR8G8B8A8Unorm, Gpu::kBindShaderResource, texels, 16);
  // The box covers x 0 to 2, one row, one slice: texels 0 and 1, bytes 0–7. They land at x 2, so
  // bytes 8–15 become copies while the source half is unchanged.
  Gpu::Box left{0, 0, 0, 2, 1, 1};
  context().copySubresourceRegion(tex, 2, 0, tex, &left);
  const std::vector<uint8_t> expected = {1, 2, 3, 4, 5, 6, 7, 8, 1, 2, 3, 4, 5, 6, 7, 8};
  EXPECT_EQ(readBack(tex, 4), expected);
}

// One 8×8 thread group covers the 8×8 texture exactly, so dispatch(1, 1, 1) gives each texel one
// thread.
TEST_F(GpuLayer, ComputeShaderReadsAndWritesUnorderedAccessView) {
  auto cs = compile(Gpu::ShaderStage::kCompute,
                    "RWTexture2D<float4> image : register(u0);\n"
                    "[numthreads(8, 8, 1)] void main(uint3 id : SV_DispatchThreadID) {\n"
                    "  image[id.xy] = image[id.xy] * 2 + float4(id.x, id.y, 0.5, 1);\n"
                    "}\n");
  auto tex = texture(8, 8, Gpu::Format::kR16G16B16A16Float, Gpu::kBindShaderResource | Gpu::kBindUnorderedAccess);
  auto view = uav(tex);
  const float one[4] = {1, 1, 1, 1};
  // Clearing to 1 gives the read-modify-write a known start: each channel becomes 2 plus the added
  // term.
  context().clearUnorderedAccessViewFloat(view, one);
  context().setShader(Gpu::ShaderStage::kCompute, cs);
  context().setComputeUnorderedAccessViews(0, 1, &view);
  context().dispatch(1, 1, 1);
  std::vector<uint8_t> out = readBack(tex, 8);
  // Four halves make 8 bytes per texel, and channel c sits at byte c × 2 of its texel.
  auto at = [&](int x, int y, int c) {
    uint16_t h;
    std::memcpy(&h, &out[(y * 8 + x) * 8 + c * 2], 2);
    return halfToFloat(h);
  };
  EXPECT_FLOAT_EQ(at(3, 5, 0), 5);  // 1 * 2 + 3
  // Green at (3, 5) is 1 × 2 + 5 = 7, blue is 2 + 0.5, and alpha at (7, 7) is 1 × 2 + 1 = 3.
  EXPECT_FLOAT_EQ(at(3, 5, 1), 7);
  EXPECT_FLOAT_EQ(at(3, 5, 2), 2.5);
  EXPECT_FLOAT_EQ(at(7, 7, 3), 3);
}

TEST_F(GpuLayer, MultisampledTargetResolves) {
  // Four samples give one quality level. A sample count with no support gives zero, which the
  // three-sample line checks.
  ASSERT_EQ(device->checkMultisampleQualityLevels(Gpu::Format::kR16G16B16A16Float, 4), 1u);
  EXPECT_EQ(device->checkMultisampleQualityLevels(Gpu::Format::kR16G16B16A16Float, 3), 0u);
  // A triangle over the lower-left half of a 4x4 target: the diagonal pixels are partly covered.
  auto vs = compile(Gpu::ShaderStage::kVertex,
                    "float4 main(uint id : SV_VertexID) : SV_Position {\n"
                    "  float2 p[3] = { float2(-1, 1), float2(1, -1), float2(-1, -1) };\n"
                    "  return float4(p[id], 0, 1);\n"
                    "}\n");
  auto ps = compile(Gpu::ShaderStage::kPixel, "float4 main() : SV_Target { return float4(1, 1, 1, 1); }\n");
  // The trailing 4 asks for a multisampled render target, matching the sample count checked above.
  auto ms = texture(4, 4, Gpu::Format::kR16G16B16A16Float, Gpu::kBindRenderTarget, nullptr, 0, 4);
  auto single = texture(4, 4, Gpu::Format::kR16G16B16A16Float, Gpu::kBindShaderResource);
  ASSERT_TRUE(ms && single);
  fullFrame(*this, context(), vs, ps, rtv(ms));
  // readBack reads the single-sample copy: the resolve averages each pixel's samples into it.
  context().resolveSubresource(single, ms);
  std::vector<uint8_t> out = readBack(single, 8);
  auto red = [&](int x, int y) {
    uint16_t h;
    // Red is the first half of the 8-byte texel.
    std::memcpy(&h, &out[(y * 4 + x) * 8], 2);
    return halfToFloat(h);
  };
  EXPECT_FLOAT_EQ(red(0, 3), 1);   // inside
  EXPECT_FLOAT_EQ(red(3, 0), 0);   // outside
  // With y growing downward, the covered half is y > x in pixel units. The centre of pixel (1, 1)
  // is (1.5, 1.5), on the diagonal edge, so only some of its samples are inside.
  EXPECT_GT(red(1, 1), 0.1f);      // on the edge: some samples
  EXPECT_LT(red(1, 1), 0.9f);
  // A multisampled texture cannot be a shader resource (it is resolved first).
  Gpu::Texture2DDesc bad = ms->desc();
  bad.bindFlags |= Gpu::kBindShaderResource;
  std::shared_ptr<Gpu::Texture2D> refused;
  EXPECT_EQ(device->createTexture2D(bad, nullptr, &refused), Gpu::kInvalidArgument);
}

TEST_F(GpuLayer, TwoThreadsDrawInTurn) {
  auto vs = fullFrameVertexShader();
  auto ps = compile(Gpu::ShaderStage::kPixel,
                    "cbuffer Constant : register(b0) { float4 color; };\n"
                    "float4 main(float4 pos : SV_Position) : SV_Target { return color; }\n");
  // Each thread makes its own constant buffer and target but shares the one context, so only the
  // lock keeps a draw from using the other thread's constant buffer.
  auto run = [&](float value, std::shared_ptr<Gpu::Texture2D>* out) {
    float color[4] = {value, value, value, 1};
    auto cb = constants(color, 16);
    auto target = texture(8, 8, Gpu::Format::kR8G8B8A8Unorm, Gpu::kBindRenderTarget);
    auto view = rtv(target);
    for (int i = 0; i < 20; ++i) {
      auto lock = context().lock();
      context().setConstantBuffers(Gpu::ShaderStage::kPixel, 0, 1, &cb);
      fullFrame(*this, context(), vs, ps, view);
      // Flushes at i 0, 5, 10 and 15 let submissions of the two threads interleave.
      if (i % 5 == 0) context().flush();
    }
    *out = target;
  };
  std::shared_ptr<Gpu::Texture2D> a, b;
  std::thread first(run, 0.25f, &a), second(run, 0.75f, &b);
  first.join();
  second.join();
  std::vector<uint8_t> outA = readBack(a, 4), outB = readBack(b, 4);
  // 0.25 × 255 = 63.75 and 0.75 × 255 = 191.25; the tolerance of 1 allows for rounding.
  EXPECT_NEAR(outA[0], 64, 1);
  EXPECT_NEAR(outB[0], 191, 1);
}

TEST_F(GpuLayer, EmulatedFormatsReadAsDirect3DDoes) {
  auto vs = fullFrameVertexShader();
  auto ps = compile(Gpu::ShaderStage::kPixel,
                    "Texture2D<float4> texture0 : register(t0);\n"
                    "float4 main(float4 pos : SV_Position) : SV_Target { return texture0.Load(int3(pos.xy, 0)); }\n");
  // YUY2 bytes Y0 U Y1 V: texel x reads (U, Y of x, V, 1).
  const uint8_t yuy2[8] = {10, 20, 30, 40, 50, 60, 70, 80};
  auto packed = texture(4, 1, Gpu::Format::kG8R8G8B8Unorm, Gpu::kBindShaderResource, yuy2, 8);
  // A8: reads (0, 0, 0, a).
  const uint8_t alpha[4] = {0, 85, 170, 255};
  auto mask = texture(4, 1, Gpu::Format::kA8Unorm, Gpu::kBindShaderResource, alpha, 4);
  // Texels 0 and 1 share U 20 and V 40 with Y 10 and 30. Texels 2 and 3 share 60 and 80 with Y 50
  // and 70, and alpha reads 255. The mask keeps RGB at 0 and passes 0, 85, 170 and 255 as alpha.
  for (auto& [source, expected] : std::vector<std::pair<std::shared_ptr<Gpu::Texture2D>, std::vector<uint8_t>>>{
           {packed, {20, 10, 40, 255, 20, 30, 40, 255, 60, 50, 80, 255, 60, 70, 80, 255}},
           {mask, {0, 0, 0, 0, 0, 0, 0, 85, 0, 0, 0, 170, 0, 0, 0, 255}}}) {
    auto target = texture(4, 1, Gpu::Format::kR8G8B8A8Unorm, Gpu::kBindRenderTarget);
    auto view = srv(source);
    context().setShaderResources(Gpu::ShaderStage::kPixel, 0, 1, &view);
    fullFrame(*this, context(), vs, ps, rtv(target));
    EXPECT_EQ(readBack(target, 4), expected);
  }
  // An A8 render target stores the shader's alpha.
  auto alphaTarget = texture(2, 1, Gpu::Format::kA8Unorm, Gpu::kBindRenderTarget | Gpu::kBindShaderResource);
  auto white = compile(Gpu::ShaderStage::kPixel, "float4 main() : SV_Target { return float4(1, 1, 1, 0.6); }\n");
  fullFrame(*this, context(), vs, white, rtv(alphaTarget));
  std::vector<uint8_t> stored = readBack(alphaTarget, 1);
  // 0.6 × 255 = 153.
  EXPECT_NEAR(stored[0], 153, 1);
}

TEST_F(GpuLayer, PixelShaderUnorderedAccessRunsInDrawOrder) {
  if (!device->orderedUnorderedAccess()) GTEST_SKIP() << "the driver keeps no fragment order";
  // Four full-frame triangles in one instanced draw, each appending its number to a per-pixel value.
  auto vs = compile(Gpu::ShaderStage::kVertex,
                    "struct O { float4 pos : SV_Position; uint n : INSTANCE; };\n"
                    "O main(uint id : SV_VertexID, uint instance : SV_InstanceID) {\n"
                    "  O o; float2 uv = float2((id << 1) & 2, id & 2);\n"
                    "  o.pos = float4(uv * float2(2, -2) + float2(-1, 1), 0, 1); o.n = instance + 1; return o;\n"
                    "}\n");
  auto ps = compile(Gpu::ShaderStage::kPixel,
                    "RasterizerOrderedTexture2D<uint> order : register(u1);\n"
                    "float4 main(float4 pos : SV_Position, nointerpolation uint n : INSTANCE) : SV_Target {\n"
                    "  order[uint2(pos.xy)] = order[uint2(pos.xy)] * 16 + n;\n"
                    "  return float4(0, 0, 0, 0);\n"
                    "}\n");
  auto target = texture(64, 32, Gpu::Format::kR8G8B8A8Unorm, Gpu::kBindRenderTarget);
  auto values = texture(64, 32, Gpu::Format::kR32Uint, Gpu::kBindUnorderedAccess);
  auto rt = rtv(target);
  auto u = uav(values);
  // The view goes to u1 to match the shader's register(u1).
  context().setRenderTargetsAndUnorderedAccessViews(1, &rt, 1, 1, &u);
  context().setViewport({0, 0, 64, 32, 0, 1});
  context().setPrimitiveTopology(Gpu::kTopologyTriangleList);
  context().setShader(Gpu::ShaderStage::kVertex, vs);
  context().setShader(Gpu::ShaderStage::kPixel, ps);
  context().drawInstanced(3, 4, 0, 0);
  context().setRenderTargets(0, nullptr);
  std::vector<uint8_t> out = readBack(values, 4);
  for (size_t i = 0; i < out.size(); i += 4) {
    uint32_t v;
    std::memcpy(&v, &out[i], 4);
    // Starting from zero, ((1 × 16 + 2) × 16 + 3) × 16 + 4 = 0x1234. Only instance order 1, 2, 3,
    // 4 at that texel gives this digit sequence.
    ASSERT_EQ(v, 0x1234u) << "texel " << i / 4;
  }
}

TEST_F(GpuLayer, StatesAreDeduplicatedAndBadRequestsRefused) {
  Gpu::BlendDesc blend;
  blend.target[0].blendEnable = true;
  std::shared_ptr<Gpu::BlendState> b1, b2, b3;
  ASSERT_EQ(device->createBlendState(blend, &b1), Gpu::kOk);
  ASSERT_EQ(device->createBlendState(blend, &b2), Gpu::kOk);
  blend.target[0].srcBlend = Gpu::kBlendSrcAlpha;
  ASSERT_EQ(device->createBlendState(blend, &b3), Gpu::kOk);
  // An identical description gives back the same object, and a changed srcBlend gives a new one.
  EXPECT_EQ(b1, b2);
  EXPECT_NE(b1, b3);
  std::shared_ptr<Gpu::SamplerState> s1, s2;
  ASSERT_EQ(device->createSamplerState({}, &s1), Gpu::kOk);
  ASSERT_EQ(device->createSamplerState({}, &s2), Gpu::kOk);
  EXPECT_EQ(s1, s2);

  std::shared_ptr<Gpu::Texture2D> t;
  // The fields are width, height, format. 999 is not a known format, 0 is an empty width, and
  // 16385 is one over the 16384 limit of Direct3D 11 2D textures.
  Gpu::Texture2DDesc desc{4, 4, 999};
  EXPECT_EQ(device->createTexture2D(desc, nullptr, &t), Gpu::kInvalidArgument);
  desc = {0, 4, 10};
  EXPECT_EQ(device->createTexture2D(desc, nullptr, &t), Gpu::kInvalidArgument);
  desc = {16385, 4, 10};
  EXPECT_EQ(device->createTexture2D(desc, nullptr, &t), Gpu::kInvalidArgument);
  // Format 69 is refused when it is also bound as a render target.
  desc = {4, 4, 69, {}, Gpu::kBindShaderResource | Gpu::kBindRenderTarget};
  EXPECT_EQ(device->createTexture2D(desc, nullptr, &t), Gpu::kInvalidArgument);
  auto readOnly = texture(4, 4, 28, Gpu::kBindShaderResource);
  std::shared_ptr<Gpu::RenderTargetView> view;
  // A texture without render-target binding gets no render target view.
  EXPECT_EQ(device->createRenderTargetView(readOnly, &view), Gpu::kInvalidArgument);

  Gpu::ShaderCompiler::Output out;
  EXPECT_EQ(Gpu::ShaderCompiler::compile("bad.hlsl", "float4 main() : SV_Target { return nope; }", "main",
                                         Gpu::ShaderStage::kPixel, true, &out),
            Gpu::kFail);
  // The compiler's messages name the undeclared identifier.
  EXPECT_NE(out.messages.find("nope"), std::string::npos) << out.messages;
  const uint32_t garbage[3] = {1, 2, 3};
  std::shared_ptr<Gpu::Shader> shader;
  // Three words that are not a shader are refused, not kept as a shader.
  EXPECT_EQ(device->createShader(Gpu::ShaderStage::kPixel, garbage, 3, &shader), Gpu::kInvalidArgument);
}

}  // namespace

namespace {

// kChunk is 1 MiB and kPicture is 8 MiB.
constexpr VkDeviceSize kChunk = 1 << 20, kPicture = VkDeviceSize{8} << 20;

// An upload ring that kept, from one submission, the chunk of small allocations and an 8 MB picture's chunk.
std::unique_ptr<Gpu::UploadRing> ringWithAPictureChunk(Gpu::DeviceCore& core) {
  auto ring = std::make_unique<Gpu::UploadRing>(core);
  // 256 bytes fit in a 1 MiB chunk. The 8 MiB allocation gets a chunk of its own, so both chunks
  // come back together: kChunk + kPicture kept.
  ring->allocate(256, 16);
  ring->allocate(kPicture, 4);
  ring->giveBack(ring->takeUsed());
  EXPECT_EQ(ring->keptBytes(), kChunk + kPicture);
  return ring;
}

}  // namespace

// Upload chunks come back for the next submissions; one that none of the last kStaleReturns submissions used
// (a still picture's, uploaded once) goes, while the chunk that every submission uses stays.
TEST_F(GpuLayer, UploadChunksNoSubmissionUsesAgeOut) {
  std::unique_ptr<Gpu::UploadRing> kept = ringWithAPictureChunk(*device->core());
  Gpu::UploadRing& ring = *kept;
  // Each call uses only the small chunk and returns it. The picture chunk is not used again from
  // here on.
  auto submission = [&ring] {
    ring.allocate(256, 16);  // the smallest kept chunk that holds it
    ring.giveBack(ring.takeUsed());
  };
  for (uint64_t i = 0; i < Gpu::UploadRing::kStaleReturns; ++i) submission();
  // After kStaleReturns returns without the picture chunk it is still kept. The next return
  // removes it and leaves the 1 MiB chunk.
  EXPECT_EQ(ring.keptBytes(), kChunk + kPicture);
  submission();
  EXPECT_EQ(ring.keptBytes(), kChunk);
}

// A trim keeps at most the bytes asked for (a chunk's worth at least), the chunks that came back last; the ring
// counts every allocation.
TEST_F(GpuLayer, UploadChunksAreTrimmedToWhatWasLastUsed) {
  std::unique_ptr<Gpu::UploadRing> kept = ringWithAPictureChunk(*device->core());
  Gpu::UploadRing& ring = *kept;
  ring.allocate(256, 16);  // in the small chunk, which comes back again
  ring.giveBack(ring.takeUsed());
  // allocatedBytes counts every allocation, freed or not: 256 + 8 MiB + 256 = kPicture + 512.
  EXPECT_EQ(ring.allocatedBytes(), kPicture + 512);
  EXPECT_EQ(ring.keptBytes(), kChunk + kPicture);
  // The small chunk came back last, so a limit of kPicture keeps it and drops the picture's.
  // trim(0) still keeps one chunk's worth.
  ring.trim(kPicture);  // the picture's chunk came back first
  EXPECT_EQ(ring.keptBytes(), kChunk);
  ring.trim(0);
  EXPECT_EQ(ring.keptBytes(), kChunk);
}

// Textures that go come back for the next texture of the same description once the GPU is done with them: a
// reused one starts zero like a new one, unless its maker says it overwrites it whole.
TEST_F(GpuLayer, DroppedTexturesAreReusedAndStartZeroUnlessOverwritten) {
  Gpu::TexturePool& pool = *device->core()->texturePool;
  const uint32_t bind = Gpu::kBindShaderResource | Gpu::kBindRenderTarget;
  const std::vector<uint8_t> ones(4 * 4 * 4, 0xAB);
  {
    auto first = texture(4, 4, 28, bind, ones.data(), 16);
    ASSERT_EQ(readBack(first, 4), ones);
  }
  // finish waits for the GPU, so the dropped texture can go back to the pool before the next
  // request.
  context().finish();
  uint64_t reused = pool.reused();
  auto again = texture(4, 4, 28, bind);
  EXPECT_EQ(pool.reused(), reused + 1);
  // The reused texture reads zero, although its last contents were 0xAB.
  EXPECT_EQ(readBack(again, 4), std::vector<uint8_t>(ones.size(), 0));
  // Another size or other bind flags get a texture of their own.
  reused = pool.reused();
  auto taller = texture(4, 8, 28, bind);
  auto sampledOnly = texture(4, 4, 28, Gpu::kBindShaderResource);
  // Neither request matched the pooled description, so the reuse counter stays the same.
  EXPECT_EQ(pool.reused(), reused);

  // Overwritten: the pass below writes every texel, so the reused texture is not cleared first.
  again.reset();
  context().finish();
  Gpu::Texture2DDesc desc;
  desc.width = desc.height = 4;
  desc.format = 28;
  desc.bindFlags = bind;
  // overwritten makes the reused texture skip its clear. The red pass below then writes every
  // texel, so none of the old bytes show.
  desc.overwritten = true;
  reused = pool.reused();
  std::shared_ptr<Gpu::Texture2D> target;
  ASSERT_EQ(device->createTexture2D(desc, nullptr, &target), Gpu::kOk);
  EXPECT_EQ(pool.reused(), reused + 1);
  fullFrame(*this, context(), fullFrameVertexShader(),
            compile(Gpu::ShaderStage::kPixel, "float4 main() : SV_Target { return float4(1, 0, 0, 1); }"),
            rtv(target));
  const std::vector<uint8_t> red = readBack(target, 4);
  for (size_t i = 0; i < red.size(); i += 4) {
    ASSERT_EQ((std::vector<uint8_t>(red.begin() + i, red.begin() + i + 4)), (std::vector<uint8_t>{255, 0, 0, 255}));
  }
}

// Pass timing sums the GPU time of each kind of command and shader while it is on, and records nothing while it
// is off. Shipped shaders are named after their source file, run-time ones have no name.
TEST_F(GpuLayer, PassTimingSumsCommandsByKindAndShaderWhileOn) {
  // A kind and shader not found gives a default PassTime, whose count the checks compare.
  const auto find = [](const std::vector<Gpu::PassTime>& times, const std::string& kind, const std::string& shader) {
    for (const Gpu::PassTime& t : times) {
      if (t.kind == kind && t.shader == shader) return t;
    }
    return Gpu::PassTime{};
  };
  auto vs = fullFrameVertexShader();
  auto ps = compile(Gpu::ShaderStage::kPixel, "float4 main() : SV_Target { return float4(1, 0, 0, 1); }");
  // A shader compiled at run time has no name.
  EXPECT_EQ(ps->name(), nullptr);
  std::shared_ptr<Gpu::Shader> expand;
  ASSERT_EQ(device->createShader(Gpu::ShaderStage::kCompute, Gpu::Shaders::ExpandPacked422_cs.data(),
                                 Gpu::Shaders::ExpandPacked422_cs.size(), &expand),
            Gpu::kOk);
  EXPECT_STREQ(expand->name(), "ExpandPacked422_cs");
  auto target = texture(64, 64, 28, Gpu::kBindRenderTarget);
  fullFrame(*this, context(), vs, ps, rtv(target));
  // The draw at 730 ran while timing was off, so nothing was recorded.
  EXPECT_TRUE(context().takePassTimes().empty());  // off by default

  // setPassTiming reports whether timing could be turned on; the test stops when it cannot.
  ASSERT_TRUE(context().setPassTiming(true));
  const float grey[4] = {0.5f, 0.5f, 0.5f, 1};
  context().clearRenderTargetView(rtv(target), grey);
  fullFrame(*this, context(), vs, ps, rtv(target));
  fullFrame(*this, context(), vs, ps, rtv(target));
  // A packed 4:2:2 picture is expanded by the layer's own compute shader before it is read.
  const std::vector<uint8_t> packed(8 * 2 * 2, 0x80);
  auto yuy2 = texture(8, 2, 69, Gpu::kBindShaderResource, packed.data(), 16);
  auto read = compile(Gpu::ShaderStage::kPixel,
                      "Texture2D<float4> t0 : register(t0);\n"
                      "float4 main(float4 p : SV_Position) : SV_Target { return t0.Load(int3(0, 0, 0)); }\n");
  {
    auto lock = context().lock();
    auto view = srv(yuy2);
    context().setShaderResources(Gpu::ShaderStage::kPixel, 0, 1, &view);
    fullFrame(*this, context(), vs, read, rtv(target));
  }
  readBack(target, 4);
  const std::vector<Gpu::PassTime> times = context().takePassTimes();
  EXPECT_EQ(find(times, "clear", "").count, 1u);
  // Three draws: the two red passes and the one that reads the packed picture. The upload is the
  // packed data, and the read-back is the one at 750.
  EXPECT_EQ(find(times, "draw", "").count, 3u);
  EXPECT_EQ(find(times, "dispatch", "ExpandPacked422_cs").count, 1u);
  EXPECT_EQ(find(times, "upload", "").count, 1u);
  EXPECT_EQ(find(times, "read-back", "").count, 1u);
  EXPECT_GT(find(times, "draw", "").milliseconds, 0.0);
  // The sums are taken in descending order of GPU time.
  for (size_t i = 1; i < times.size(); ++i) EXPECT_GE(times[i - 1].milliseconds, times[i].milliseconds);

  // Taken sums start afresh; off again, nothing more is summed.
  EXPECT_TRUE(context().takePassTimes().empty());
  context().setPassTiming(false);
  fullFrame(*this, context(), vs, ps, rtv(target));
  EXPECT_TRUE(context().takePassTimes().empty());
}
