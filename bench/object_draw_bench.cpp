// The cost of one 1920x1080 layer pass of the output stage on this machine's Vulkan driver, each pass alone and
// waited for: the frame's clear, a translucent full-frame image drawn "over" the frame by the sampled object
// shader and by the exact one (whole pixels, own size), and the floor of such a pass, a minimal shader doing the
// same reads and writes (one texel read, the same blend), with and without blending; then the other big passes
// of a frame beside their floors: seven layers in one pass, the alpha forced to 1, and a movie picture's 4:2:0
// planes drawn and converted. Wall and process CPU milliseconds (every thread, the driver's included) per pass,
// the lowest of several rounds.
//
//   object_draw_bench [passes per round] [pixel format]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "bench/BenchSupport.h"
#include "effects/EffectCatalogue.h"
#include "effects/output/VideoOutput.h"
#include "media/gpu/ConstantBufferCommon.h"
#include "media/gpu/ImageBuffer.h"
#include "media/gpu/PixelShader.h"
#include "media/gpu/ResourceConvert.h"
#include "media/gpu/YuvPlanes.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/ShaderResourceView.h"

namespace {

constexpr uint32_t kWidth = 1920;
constexpr uint32_t kHeight = 1080;

struct Cost {
  double wall = 1e30;
  double cpu = 1e30;
};

// The lowest per-pass figures of five rounds of `passes` passes, each round finished before it is timed.
Cost measure(Media::Direct3DService& d3d, int passes, const std::function<void()>& pass) {
  pass();
  d3d.context->finish();
  Cost best;
  for (int round = 0; round < 5; ++round) {
    const double cpu = bench::cpuMilliseconds();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < passes; ++i) pass();
    d3d.context->finish();
    const double wall = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    best.wall = std::min(best.wall, wall / passes);
    best.cpu = std::min(best.cpu, (bench::cpuMilliseconds() - cpu) / passes);
  }
  return best;
}

void print(const char* what, const Cost& cost) {
  std::printf("  %-44s %8.2f ms %9.2f CPU-ms\n", what, cost.wall, cost.cpu);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  const int passes = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
  const int format = argc > 2 ? std::atoi(argv[2]) : 10;
  bench::useDataFolder("korvane2-object-draw-bench");
  if (std::FILE* settings = std::fopen((std::filesystem::temp_directory_path() / "korvane2-object-draw-bench" /
                                        "system.conf").c_str(), "w")) {
    std::fprintf(settings, "[Config]\nPixelFormat=%d\n", format);
    std::fclose(settings);
  }
  Effect::EffectService::setCatalogue({&Effect::EffectCatalogue::registerFirstEffects, {}, {}});
  bench::RenderServices services;
  Media::Direct3DService& d3d = *services.direct3D;
  Resource::ResourceService& resources = *System::Service<Resource::ResourceService>::get();

  Media::RenderBuffer frame;
  frame.createTexture2D(kWidth, kHeight);
  // A translucent layer (alpha 0.75), as the composition scene's layers are.
  Media::ResourceBuffer layer(kWidth, kHeight);
  layer.clear(0.375f);
  {
    const float value[4] = {0.3f, 0.2f, 0.1f, 0.75f};
    d3d.context->clearRenderTargetView(layer.createRenderTargetView(), value);
  }
  std::printf("one %ux%u pass, working format %d, lowest of 5 rounds of %d\n", kWidth, kHeight, d3d.pixelFormat,
              passes);

  print("clear", measure(d3d, passes, [&] {
          const float zero[4] = {};
          d3d.context->clearRenderTargetView(frame.createRenderTargetView(), zero);
        }));

  auto output = std::dynamic_pointer_cast<Effect::VideoOutput>(services.registry->createEffect(L"標準描画"));
  const Effect::OutputShaderEffect::DrawState state;
  for (bool exact : {false, true}) {
    Effect::OutputShaderEffect::alignedDrawing = exact;
    print(exact ? "layer over the frame, exact shader" : "layer over the frame, sampled shader",
          measure(d3d, passes, [&] { output->drawImageWithMatrix(state, frame, layer, true); }));
  }
  Effect::OutputShaderEffect::alignedDrawing = true;

  // The floor: one texel read and the same write, over and replacing.
  Media::PixelShader minimal(d3d);
  minimal.loadFromSource("minimal", R"(
    Texture2D<float4> t0 : register(t0);
    float4 main(float4 p : SV_Position) : SV_Target { return t0.Load(int3(int2(p.xy), 0)); })",
                         "main");
  const auto& over = resources.blendStates.get(Shader::BlendStateList::kPremultipliedOver);
  print("minimal shader, the same read and blend", measure(d3d, passes, [&] { minimal.draw(frame, layer, std::shared_ptr<Gpu::Buffer>{}, over); }));
  print("minimal shader, the same read, no blend", measure(d3d, passes, [&] { minimal.draw(frame, layer); }));

  // Seven such layers composed in one pass: seven reads, one blend. A texture each, as the stack has: the GPU
  // layer binds one view per binding, so an array of textures would read its first texture only.
  Media::PixelShader seven(d3d);
  seven.loadFromSource("seven", R"(
    Texture2D<float4> t0 : register(t0); Texture2D<float4> t1 : register(t1); Texture2D<float4> t2 : register(t2);
    Texture2D<float4> t3 : register(t3); Texture2D<float4> t4 : register(t4); Texture2D<float4> t5 : register(t5);
    Texture2D<float4> t6 : register(t6);
    float4 over(Texture2D<float4> t, int2 p, float4 below) {
      const float4 c = t.Load(int3(p, 0));
      return c + below * (1 - c.a);
    }
    float4 main(float4 position : SV_Position) : SV_Target {
      const int2 p = int2(position.xy);
      return over(t6, p, over(t5, p, over(t4, p, over(t3, p, over(t2, p, over(t1, p, over(t0, p, 0)))))));
    })",
                       "main");
  std::shared_ptr<Gpu::ShaderResourceView> views[6];
  for (auto& view : views) view = layer.createShaderResourceView();
  const Cost one = measure(d3d, passes, [&] {
    d3d.context->setShaderResources(Gpu::ShaderStage::kPixel, 1, 6, views);
    seven.draw(frame, layer.createShaderResourceView(), over);
  });
  print("minimal shader, seven layers in one pass", one);
  print("seven layers, LayerStack7_ps", measure(d3d, passes, [&] {
          for (int i = 0; i < 7; ++i) frame.addLayer(layer.createShaderResourceView(), 0, 0, kWidth, kHeight);
          frame.settle();
        }));

  // The alpha forced to 1 (a picture without alpha made a layer) and its floor: the same read, a constant alpha,
  // no bounds test.
  Media::ResourceBuffer opaque(kWidth, kHeight);
  print("Opaque_ps", measure(d3d, passes, [&] {
          resources.shaders.pixelShader(Resource::ShaderList::kOpaque).draw(opaque, layer, nullptr);
        }));
  Media::PixelShader opaqueFloor(d3d);
  opaqueFloor.loadFromSource("opaqueFloor", R"(
    Texture2D<float4> t0 : register(t0);
    float4 main(float4 p : SV_Position) : SV_Target { return float4(t0.Load(int3(int2(p.xy), 0)).rgb, 1); })",
                             "main");
  print("minimal shader, the same read, alpha 1", measure(d3d, passes, [&] { opaqueFloor.draw(opaque, layer, nullptr); }));

  // A decoded movie picture as its 4:2:0 planes: drawn over the frame by the exact planar shader, converted into the
  // working format (what a filter's source gets), and the floor of both: the luma read, the two chroma samples and
  // the matrix, with nothing else.
  auto image = Media::ImageBuffer::create(Media::ImageBuffer::kPlanar420, kWidth, kHeight);
  for (uint32_t i = 0; i < image->pixels.size; ++i) image->pixels.as<uint8_t>()[i] = static_cast<uint8_t>(16 + i % 200);
  auto planes = std::make_shared<Media::YuvPlanes>(*image);
  // A picture given to the frame is a new buffer over the decoded planes each time, as a movie's frame is.
  const auto drawMovie = [&] {
    Media::ResourceBuffer movie(0, 0);
    movie.planes = planes;
    movie.width = kWidth;
    movie.height = kHeight;
    output->drawImageWithMatrix(state, frame, movie, true);
  };
  print("movie planes over the frame, exact shader", measure(d3d, passes, drawMovie));
  Media::ResourceBuffer converted(kWidth, kHeight);
  print("movie planes converted, YuvPlanesToRgb",
        measure(d3d, passes, [&] { Media::ResourceConvert().convert(*planes, converted); }));
  Media::PixelShader planarFloor(d3d);
  planarFloor.loadFromSource("planarFloor", R"(
    Texture2D<float4> t0 : register(t0);
    Texture2D<float4> t2 : register(t2);
    SamplerState s0 : register(s0);
    cbuffer Conversion : register(b1) { row_major float4x4 m; float4 o; };
    float4 main(float4 p : SV_Position) : SV_Target {
      float2 uv = p.xy * float2(1.0 / 1920, 1.0 / 1080);
      const float2 c = t2.SampleLevel(s0, uv, 0).rg;
      return mul(m, float4(c.x, t0.Load(int3(int2(p.xy), 0)).r, c.y, 1) + o);
    })",
                            "main");
  print("minimal shader, the same planar reads", measure(d3d, passes, [&] {
          planes->bind(*d3d.context);
          d3d.bindPixelSampler0(resources.samplerStates.get(Shader::SamplerStateList::kLinearClamp));
          planarFloor.draw(converted, nullptr, nullptr);
          Media::YuvPlanes::unbind(*d3d.context);
        }));

  // A composition's frame: a full-frame movie with seven full-frame layers over it, drawn as two passes (the movie,
  // then the stack blended over it) and as one (the stack on the movie's planes, written with blending off).
  print("movie, then seven layers: two passes", measure(d3d, passes, [&] {
          drawMovie();
          for (int i = 0; i < 7; ++i) frame.addLayer(layer.createShaderResourceView(), 0, 0, kWidth, kHeight);
          frame.settle();
        }));
  print("seven layers on the planes, one pass", measure(d3d, passes, [&] {
          frame.clearLater();
          frame.setBasePlanes(planes, 0, 0);
          for (int i = 0; i < 7; ++i) frame.addLayer(layer.createShaderResourceView(), 0, 0, kWidth, kHeight);
          frame.settle();
        }));
  return 0;
}
