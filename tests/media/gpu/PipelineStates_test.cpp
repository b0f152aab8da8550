/*
 * Checks the shared pipeline state lists by drawing through them. Blend, rasterizer and sampler
 * states are fetched by index from the resource service that the fixture acquires, then bound on
 * the Direct3D service. Small pixel shaders compiled from the source strings here produce known
 * colours or samples, and each result is read back from a tiny target and compared with a value
 * worked out on the CPU. The expected tables are indexed exactly like the state lists, so entry i
 * always describes state i.
 */
#include <functional>

#include "media/gpu/GpuPixels.h"
#include "media/gpu/MediaGpuTest.h"
#include "media/gpu/ConstantBufferCommon.h"
#include "media/gpu/PixelShader.h"
#include "media/gpu/VertexShader.h"
#include "platform/gpu/Buffer.h"

namespace {

using kvtest::Rgba;
using PipelineStates = kvtest::MediaGpuTest;

// Outputs the colour of its constant block; with two targets the second is the dual-source colour.
const char* kConstantColor =
    "cbuffer Constant : register(b0) { float4 first; float4 second; };\n"
    "float4 main(float4 pos : SV_Position) : SV_Target { return first; }\n";
// Writes first to SV_Target0 and second to SV_Target1, so blend states that read a second source
// colour see second; the blend test fills only second's alpha, with S1a.
const char* kDualSource =
    "cbuffer Constant : register(b0) { float4 first; float4 second; };\n"
    "struct Output { float4 c0 : SV_Target0; float4 c1 : SV_Target1; };\n"
    "Output main(float4 pos : SV_Position) { Output o; o.c0 = first; o.c1 = second; return o; }\n";

// Covers lazy creation: indexing with [] exposes a slot without building it, get builds it on the
// first call and returns the same object afterwards, and an index outside a list throws.
TEST_F(PipelineStates, StatesAreMadeOnceOnFirstUseAndTheirIndexIsChecked) {
  Shader::BlendStateList& blend = resources->blendStates;
  EXPECT_FALSE(blend[Shader::BlendStateList::kAdd].resource);
  const auto& first = blend.get(Shader::BlendStateList::kAdd);
  ASSERT_TRUE(first);
  EXPECT_EQ(blend.get(Shader::BlendStateList::kAdd).get(), first.get());
  EXPECT_EQ(resources->samplerStates.get(1).get(), resources->samplerStates.get(1).get());
  EXPECT_EQ(resources->rasterizerStates.get(2).get(), resources->rasterizerStates.get(2).get());
  // 21 is one past the 21 entries of the blend table below, and 3 is one past the rasterizer
  // states 0 to 2 used further down; a negative index is rejected too.
  EXPECT_THROW(blend[21], std::runtime_error);
  EXPECT_THROW(resources->samplerStates[-1], std::runtime_error);
  EXPECT_THROW(resources->rasterizerStates[3], std::runtime_error);

  int calls = 0;
  // The generator counts its runs, so two get calls leaving calls at 1 shows that ComResource
  // caches the first result.
  Media::ComResource<Gpu::BlendState> holder([&](std::shared_ptr<Gpu::BlendState>* out) {
    ++calls;
    *out = resources->blendStates.get(0);
  });
  holder.get();
  holder.get();
  EXPECT_EQ(calls, 1);
  // A default ComResource has no generator, so get must throw; the text has to name both the
  // missing generator and the createResource instantiation that failed.
  Media::ComResource<Gpu::BlendState> empty;
  try {
    empty.get();
    ADD_FAILURE();
  } catch (const std::exception& e) {
    std::string text = e.what();
    EXPECT_NE(text.find("resource generator not set."), std::string::npos);
    EXPECT_NE(text.find("Media::ComResource<struct ID3D11BlendState>::createResource"), std::string::npos);
  }
}

// Every blend state over one target colour, with a blend factor and a second source colour; the expected values
// are the roles the states play, written out per entry.
TEST_F(PipelineStates, EveryBlendStateCombinesTheShaderResultWithTheTarget) {
  // Binary fractions keep the products exact in float, e.g. 0.625 x 0.75 = 0.46875, so the
  // formulas below match without rounding slack.
  const Rgba S = {0.625f, 0.3125f, 0.1875f, 0.75f};
  const float S1a = 0.25f;
  const Rgba D = {0.25f, 0.5f, 0.8125f, 0.375f};
  const Rgba F = {0.125f, 0.25f, 0.375f, 0.5f};
  using Formula = std::function<float(int k)>;  // channel k: 0-2 colour, 3 alpha
  // both applies one formula to colour and alpha alike, using channel k of s, d and f; split uses
  // one formula for channels 0 to 2 and another for alpha.
  auto both = [](std::function<float(float s, float d, float f)> g, const Rgba& s, const Rgba& d, const Rgba& f) {
    return [=](int k) { return g(s[k], d[k], f[k]); };
  };
  auto split = [](std::function<float(int)> colour, std::function<float(int)> alpha) {
    return [=](int k) { return k < 3 ? colour(k) : alpha(k); };
  };
  const float Sa = S[3], Da = D[3];
  // Entry i is the result expected from blend state i. For example, entry 0 on red gives 0.625 +
  // 0.25 x (1 - 0.75) = 0.6875. Entries 4 to 6 weight by S1a, the second source's alpha.
  const Formula expected[21] = {
      both([&](float s, float d, float) { return s + d * (1 - Sa); }, S, D, F),
      both([&](float s, float d, float) { return s * (1 - Da) + d; }, S, D, F),
      split([&](int k) { return S[k] * Sa + D[k] * (1 - Sa); }, [&](int) { return Sa + Da * (1 - Sa); }),
      [&](int k) { return S[k]; },
      [&](int k) { return S[k] * (1 - S1a) + D[k] * S1a; },
      [&](int k) { return S[k] * S1a + D[k] * (1 - S1a); },
      [&](int k) { return S[k] * (1 - S1a); },
      [&](int k) { return D[k] * Sa; },
      [&](int k) { return D[k] * (1 - Sa); },
      split([&](int k) { return D[k] * Sa; }, [&](int) { return Sa; }),
      split([&](int k) { return D[k] * S[k]; }, [&](int) { return Da; }),
      split([&](int k) { return S[k] + D[k]; }, [&](int) { return Sa + Da * (1 - Sa); }),
      split([&](int k) { return S[k] + D[k]; }, [&](int) { return Sa * (1 - Da) + Da; }),
      split([&](int k) { return S[k] * F[k] + D[k]; }, [&](int) { return Sa * F[3] + Da * (1 - Sa); }),
      [&](int k) { return S[k] * Da; },
      [&](int k) { return std::max(S[k], D[k]); },
      split([&](int k) { return D[k] * Sa; }, [&](int) { return Da; }),
      [&](int k) { return S[k] + D[k]; },
      split([&](int k) { return S[k] * Da + D[k]; }, [&](int) { return Da; }),
      [&](int k) { return S[k] * F[k] + D[k] * (1 - F[k]); },
      [&](int k) { return S[k] * (1 - F[k]) + D[k] * F[k]; },
  };
  Media::PixelShader single, dual;
  single.loadFromSource("single.hlsl", kConstantColor, "main");
  dual.loadFromSource("dual.hlsl", kDualSource, "main");
  // Eight floats fill both float4s of the shaders' block: first = S and second = (0, 0, 0, S1a).
  const float block[8] = {S[0], S[1], S[2], S[3], 0, 0, 0, S1a};
  std::shared_ptr<Gpu::Buffer> constants;
  Media::ConstantBufferCommon::create(constants, block, sizeof(block));
  // Neither shader declares a texture, so an empty 2 x 2 image only fills draw's source argument.
  auto unused = kvtest::gpuImage(2, 2, Rgba{0, 0, 0, 0});
  for (int i = 0; i < Shader::BlendStateList::kCount; ++i) {
    SCOPED_TRACE(testing::Message() << "blend state " << i);
    // Each state gets a new frame, so every blend starts from D and not from the previous state's
    // output.
    auto frame = kvtest::frameOf(2, 2, D);
    service->context->setConstantBuffers(Gpu::ShaderStage::kPixel, 0, 1, &constants);
    // Only entries 4 to 6 use S1a, so only those states need the shader with two outputs.
    Media::PixelShader& shader = i >= 4 && i <= 6 ? dual : single;
    // F goes in as the blend factor, which only entries 13, 19 and 20 read.
    shader.draw(*frame, *unused, F.data(), resources->blendStates.get(i));
    Rgba want;
    for (int k = 0; k < 4; ++k) want[k] = expected[i](k);
    EXPECT_TRUE(kvtest::near(kvtest::readPixels(*frame).at(1, 1), want));
  }
}

// State 0 draws both windings, state 1 culls the counter-clockwise one, and state 2 draws edges
// only; each case is checked at an interior pixel, along the hypotenuse and outside the triangle.
TEST_F(PipelineStates, RasterizerStatesCullBackFacesAndDrawOutlines) {
  Media::VertexShader vs;
  auto code = Media::ShaderCompile::compileFromMemory(
      "position.hlsl", "float4 main(float3 p : POSITION) : SV_Position { return float4(p, 1); }", "main", "vs_5_0");
  vs.loadFromMemory(code.data(), code.size());
  Media::PixelShader& white = builtIn(Resource::ShaderList::kWhiteFill);
  // Top-left half of the target: clockwise on screen in this order (a front face), counter-clockwise reversed.
  const Media::Direct3DService::Vertex clockwise[3] = {{{-1, 1, 0}, {}}, {{1, 1, 0}, {}}, {{-1, -1, 0}, {}}};
  // Swapping the last two vertices reverses the winding of the same triangle.
  const Media::Direct3DService::Vertex counter[3] = {clockwise[0], clockwise[2], clockwise[1]};
  struct Case {
    int state;
    bool clockwiseInterior, counterInterior, edge;
  } cases[] = {{0, true, true, true}, {1, true, false, true}, {2, false, false, true}};
  for (const Case& c : cases) {
    for (bool isClockwise : {true, false}) {
      SCOPED_TRACE(testing::Message() << "rasterizer state " << c.state << (isClockwise ? " clockwise" : " counter"));
      auto frame = kvtest::frameOf(16, 16, Rgba{0, 0, 0, 0});
      {
        auto lock = service->lock();
        service->setRenderTarget(*frame);
        service->bindRasterizerState(resources->rasterizerStates.get(c.state));
        service->bindBlendState(resources->blendStates.get(Shader::BlendStateList::kReplace), nullptr);
        service->bindVertexShader(&vs);
        service->bindPixelShader(&white);
        service->drawTriangleStrip(isClockwise ? clockwise : counter);
        service->context->setRenderTargets(0, nullptr);
      }
      kvtest::Pixels pixels = kvtest::readPixels(*frame);
      // The triangle covers pixels with x + y < 16; the centre of (4, 4) gives 4.5 + 4.5 = 9, well
      // inside, while (12, 12) gives 25.
      EXPECT_EQ(pixels.at(4, 4)[3], (isClockwise ? c.clockwiseInterior : c.counterInterior) ? 1.0f : 0.0f);
      bool edgeDrawn = false;  // the diagonal edge crosses row 8 near column 8
      for (uint32_t x = 5; x <= 10; ++x) edgeDrawn = edgeDrawn || pixels.at(x, 8)[3] == 1.0f;
      // Culling drops the whole triangle, edges included, so state 1 draws no edge for the
      // counter-clockwise strip.
      bool drawsThisWinding = c.state != 1 || isClockwise;
      EXPECT_EQ(edgeDrawn, c.edge && drawsThisWinding);
      EXPECT_EQ(pixels.at(12, 12)[3], 0.0f);  // outside the triangle
    }
  }
}

// Five coordinates through each sampler from a 2 x 2 texture: inside, beyond the right, beyond the bottom, before
// the left, and between two texels.
TEST_F(PipelineStates, SamplersAddressAndFilterAsTheirEntriesSay) {
  const Rgba t00 = {1, 0, 0, 1}, t10 = {0, 1, 0, 1}, t01 = {0, 0, 1, 1}, t11 = {1, 1, 0, 0.5f}, none = {0, 0, 0, 0};
  auto texture = kvtest::gpuImage(
      2, 2, [&](uint32_t x, uint32_t y) { return y == 0 ? (x == 0 ? t00 : t10) : (x == 0 ? t01 : t11); });
  // Each entry takes a whole float4 slot to match the shader's float4 coords[5]; pixel column i
  // has pos.x = i + 0.5, which truncates to i, so column i samples coords[i].
  const float coords[5][4] = {{0.25f, 0.25f}, {1.25f, 0.25f}, {0.25f, 1.25f}, {-0.25f, 0.75f}, {0.5f, 0.25f}};
  // u = 0.5 lies on the boundary between texel columns 0 and 1, so linear filtering averages t00
  // and t10 while point sampling takes t10.
  const Rgba between = {0.5f, 0.5f, 0, 1};
  // Row s belongs to sampler s. With wrap, (-0.25, 0.75) maps to (0.75, 0.75), which is t11, and
  // 1.25 maps to 0.25, which is t00. With mirror, -0.25 reflects to 0.25 and reads t01 in the
  // lower row.
  const Rgba expected[7][5] = {
      {t00, none, none, none, between},  // linear, border
      {t00, t10, t01, t01, between},     // linear, clamp
      {t00, t00, t00, t11, between},     // linear, wrap
      {t00, t10, t01, t01, between},     // linear, mirror
      {t00, t10, none, t01, between},    // linear, mirror across, border down
      {t00, none, none, none, t10},      // point, border
      {t00, t10, t01, t01, t10},         // point, clamp
  };
  Media::PixelShader shader;
  shader.loadFromSource("sample.hlsl",
                        "cbuffer Constant : register(b0) { float4 coords[5]; };\n"
                        "Texture2D<float4> texture0 : register(t0);\n"
                        "SamplerState sampler0 : register(s0);\n"
                        "float4 main(float4 pos : SV_Position) : SV_Target {\n"
                        "  return texture0.SampleLevel(sampler0, coords[int(pos.x)].xy, 0);\n"
                        "}\n",
                        "main");
  std::shared_ptr<Gpu::Buffer> constants;
  Media::ConstantBufferCommon::create(constants, coords, sizeof(coords));
  for (int s = 0; s < Shader::SamplerStateList::kCount; ++s) {
    // A 5 x 1 target gives one pixel per coordinate.
    Media::ResourceBuffer target(5, 1);
    // The sampler is bound on the service before draw, which takes no sampler argument.
    service->bindPixelSampler0(resources->samplerStates.get(s));
    shader.draw(target, *texture, constants, nullptr);
    kvtest::Pixels pixels = kvtest::readPixels(target);
    for (uint32_t i = 0; i < 5; ++i) {
      EXPECT_TRUE(kvtest::near(pixels.at(i, 0), expected[s][i])) << "sampler " << s << ", coordinate " << i;
    }
  }
}

}  // namespace
