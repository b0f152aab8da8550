// The blur stage's GPU time on a 1920x1080 picture, pass by pass, beside the least a pass of the same reads and
// writes costs on this driver. For each range, in the growing mode "ぼかし" uses (render_bench's scene B blurs
// with range 30): the GPU milliseconds of each pass (the GPU layer's pass timing, by shader) and the process's
// processor milliseconds per blur (every thread, the driver's included: steadier than the wall clock on a shared
// machine), the median of the runs; the pixel form, whose cost grows with the range, for the smaller ranges too.
// Then the floor: a horizontal and a vertical pass that read and write what a compute pass of the stage does (two
// loads and a store per texel, the same lines per invocation and group), and of a tent pass (four loads and a
// store), with plain float sums, and a one-load, one-store copy as a compute and as a pixel shader.
//
//   blur_bench [--runs N] [--pixel-format F]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "bench/FilterBenchSupport.h"
#include "effect/EffectService.h"
#include "effects/EffectCatalogue.h"
#include "effects/blur/BokashiFilter.h"
#include "media/gpu/ComputeShader.h"
#include "media/gpu/ConstantBufferCommon.h"
#include "media/gpu/Direct3DService.h"
#include "media/gpu/ImageBuffer.h"
#include "media/gpu/ResourceBuffer.h"
#include "media/resource/ResourceService.h"
#include "platform/gpu/Context.h"
#include "system/Service.h"
#include "system/SettingService.h"

namespace {

constexpr uint32_t kWidth = bench::kPictureWidth;
constexpr uint32_t kHeight = bench::kPictureHeight;
using Image = std::unique_ptr<Media::ResourceBuffer>;

// What one unit of work cost: processor milliseconds (median) and GPU milliseconds per run of each shader's
// passes, with their count per run.
struct Cost {
  double cpu = 0;
  double gpu = 0;
  std::map<std::string, std::pair<double, double>> passes;  // shader -> (count, milliseconds) per run
};

Cost measure(int runs, const std::function<void()>& work) {
  Gpu::Context& context = *Media::Direct3DService::Get().context;
  std::vector<double> cpu;
  Cost cost;
  for (int i = 0; i < runs + 2; ++i) {
    context.takePassTimes();  // the GPU finished and the sums started afresh
    const double start = bench::cpuMilliseconds();
    work();
    const std::vector<Gpu::PassTime> times = context.takePassTimes();
    if (i < 2) continue;  // warm-up: pipelines made, textures pooled
    cpu.push_back(bench::cpuMilliseconds() - start);
    for (const Gpu::PassTime& t : times) {
      if (t.kind != "draw" && t.kind != "dispatch") continue;
      auto& [count, ms] = cost.passes[t.shader.empty() ? "(bench shader)" : t.shader];
      count += double(t.count) / runs;
      ms += t.milliseconds / runs;
      cost.gpu += t.milliseconds / runs;
    }
  }
  cost.cpu = bench::median(cpu);
  return cost;
}

void print(const char* what, const Cost& cost) {
  std::printf("  %-34s %8.1f GPU-ms %8.1f CPU-ms  ", what, cost.gpu, cost.cpu);
  for (const auto& [shader, pass] : cost.passes) {
    std::printf(" %s %.0fx %.1f", shader.c_str(), pass.first, pass.second / std::max(pass.first, 1.0));
  }
  std::printf("\n");
  std::fflush(stdout);
}

// The floor passes' constants, views and line set-up: each thread walks COLUMNS lines along AXIS.
const char* kFloorHead = R"(
cbuffer constant0 : register(b0) { int width; int height; int range; float divide; };
Texture2D<float4> source : register(t0);
RWTexture2D<float4> target : register(u0);
float4 texel(int i, int across, int count) {
  if (i < 0 || i >= count) return float4(0, 0, 0, 0);
  return AXIS == 0 ? source.Load(int3(i, across, 0)) : source.Load(int3(across, i, 0));
}
[numthreads(8, 1, 1)]
void main(uint3 id : SV_DispatchThreadID) {
  uint w, h;
  source.GetDimensions(w, h);
  int count = AXIS == 0 ? int(w) : int(h);
  int lines = AXIS == 0 ? height : width;
  int first = int(id.x) * COLUMNS;
  if (first >= lines) return;
  int outCount = AXIS == 0 ? width : height;
)";

// The reads and writes of a compute pass of the stage (growing mode: zero outside, the output longer by 2r) with
// plain float sums: what the pass costs without its exact arithmetic.
const char* kFloorPass = R"(
  int span = 2 * range + 1;
  int across[COLUMNS];
  float4 window[COLUMNS];
  [unroll] for (int c = 0; c < COLUMNS; ++c) {
    across[c] = min(first + c, lines - 1);
    window[c] = float4(0, 0, 0, 0);
  }
  for (int m = 0; m < span - 1; ++m) {
    [unroll] for (int c = 0; c < COLUMNS; ++c) window[c] += texel(m - 2 * range, across[c], count);
  }
  for (int k = 0; k < outCount; ++k) {
    [unroll] for (int c = 0; c < COLUMNS; ++c) {
      window[c] += texel(k + span - 1 - 2 * range, across[c], count);
      if (AXIS == 0) target[int2(k, across[c])] = window[c] * divide;
      else target[int2(across[c], k)] = window[c] * divide;
      window[c] -= texel(k - 2 * range, across[c], count);
    }
  }
}
)";

// The reads and writes of a tent pass (growing mode: four reads, one write per texel) with plain float sums.
const char* kFloorTent = R"(
  int a = range, b = range;
  int across[COLUMNS];
  float4 head[COLUMNS], tail[COLUMNS], head2[COLUMNS], tail2[COLUMNS], window[COLUMNS];
  [unroll] for (int c = 0; c < COLUMNS; ++c) {
    across[c] = min(first + c, lines - 1);
    head[c] = tail[c] = head2[c] = tail2[c] = window[c] = float4(0, 0, 0, 0);
  }
  for (int k = 0; k < outCount; ++k) {
    [unroll] for (int c = 0; c < COLUMNS; ++c) {
      head[c] += texel(k, across[c], count);
      tail[c] += texel(k - 2 * a - 1, across[c], count);
      head2[c] += texel(k - 2 * b - 1, across[c], count);
      tail2[c] += texel(k - 2 * a - 2 * b - 2, across[c], count);
      window[c] += (head[c] - tail[c]) - (head2[c] - tail2[c]);
      if (AXIS == 0) target[int2(k, across[c])] = window[c] * divide * divide;
      else target[int2(across[c], k)] = window[c] * divide * divide;
    }
  }
}
)";

const char* kFloorCopy = R"(
Texture2D<float4> source : register(t0);
RWTexture2D<float4> target : register(u0);
[numthreads(8, 8, 1)]
void main(uint3 id : SV_DispatchThreadID) { target[id.xy] = source.Load(int3(id.xy, 0)); }
)";

// One compute pass of a bench shader from the picture into a new image of the given size.
Image computePass(Media::ComputeShader& shader, Media::ResourceBuffer& picture, const std::shared_ptr<Gpu::Buffer>& constants,
                  uint32_t width, uint32_t height, int32_t range, uint32_t groups, uint32_t groupsY = 1) {
  Media::Direct3DService& direct3D = Media::Direct3DService::Get();
  Gpu::Context& context = *direct3D.context;
  Image out = Media::ResourceBuffer::createOverwritten(width, height);
  struct {
    int32_t width, height, range;
    float divide;
  } block{int32_t(width), int32_t(height), range, 1.0f / float(2 * range + 1)};
  auto lock = direct3D.lock();
  Media::ConstantBufferCommon::update(constants, &block);
  context.setConstantBuffers(Gpu::ShaderStage::kCompute, 0, 1, &constants);
  context.setShaderResources(Gpu::ShaderStage::kCompute, 0, 1, &picture.createShaderResourceView());
  context.setComputeUnorderedAccessViews(0, 1, &out->createUnorderedAccessView());
  shader.dispatch(groups, groupsY, 1);
  const std::shared_ptr<Gpu::ShaderResourceView> noView;
  const std::shared_ptr<Gpu::UnorderedAccessView> noTarget;
  context.setShaderResources(Gpu::ShaderStage::kCompute, 0, 1, &noView);
  context.setComputeUnorderedAccessViews(0, 1, &noTarget);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 5;
  int pixelFormat = 10;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--runs" && i + 1 < argc) {
      runs = std::max(1, std::atoi(argv[++i]));
    } else if (arg == "--pixel-format" && i + 1 < argc) {
      pixelFormat = std::atoi(argv[++i]);
    } else {
      std::fprintf(stderr, "usage: blur_bench [--runs N] [--pixel-format F]\n");
      return 2;
    }
  }
  bench::useDataFolder("korvane2-blur-bench");
  const std::filesystem::path data = std::getenv("KORVANE2_APPDATA");
  // The working format is a system setting: the data folder's "system.conf" overrides the installed one.
  if (std::FILE* settings = std::fopen((data / "system.conf").c_str(), "w")) {
    std::fprintf(settings, "[Config]\nPixelFormat=%d\n", pixelFormat);
    std::fclose(settings);
  }
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  Effect::EffectCatalogue::install();
  bench::FilterServices services;
  Gpu::Context& context = *services.direct3D->context;
  if (!context.setPassTiming(true)) {
    std::fprintf(stderr, "blur_bench: the device has no timestamps\n");
    return 1;
  }
  Image picture = bench::greenScreenPicture();
  Effect::BoxBlur& stage = Effect::BokashiFilter::prototype()->getCommonResource()->stage;

  std::printf("blur of a %ux%u picture, growing mode, working format %d, median of %d runs; per pass: shader, "
              "passes per blur, GPU-ms each\n",
              kWidth, kHeight, services.direct3D->pixelFormat, runs);
  for (int range : {2, 30, 100, 400, 1000}) {
    for (auto engine : {Effect::BoxBlur::Engine::kAuto, Effect::BoxBlur::Engine::kPixel}) {
      if (engine == Effect::BoxBlur::Engine::kPixel && range > 30) continue;  // seconds per blur beyond
      const Cost cost = measure(runs, [&] {
        stage.blur(picture->clone(), range, 0.0f, Effect::BoxBlur::kExpand, engine);
      });
      char what[64];
      std::snprintf(what, sizeof(what), "range %d, %s", range,
                    engine == Effect::BoxBlur::Engine::kPixel ? "pixel form" : "auto");
      print(what, cost);
    }
  }

  // The same blur as four box passes (the two boxes of each axis one after the other, each rounded), as the
  // stage ran it before the tent pass: what the tent pass saves.
  for (int range : {2, 30, 100}) {
    const Cost cost = measure(runs, [&] {
      const int32_t a = range - range / 2, b = range / 2;
      Image image = stage.pass(picture->clone(), a, Effect::BoxBlur::kExpand, true, true);
      image = stage.pass(std::move(image), b, Effect::BoxBlur::kExpand, true, true);
      image = stage.pass(std::move(image), a, Effect::BoxBlur::kExpand, false, true);
      stage.pass(std::move(image), b, Effect::BoxBlur::kExpand, false, true);
    });
    char what[64];
    std::snprintf(what, sizeof(what), "range %d, four box passes", range);
    print(what, cost);
  }

  // The floor, at the box radius of range 30 (its four passes have radius 15).
  std::printf("the least a pass of the same reads and writes costs (no exact sums):\n");
  std::shared_ptr<Gpu::Buffer> constants;
  Media::ConstantBufferCommon::create(constants, nullptr, 16);
  Media::ComputeShader horizontal, vertical, tentHorizontal, tentVertical, copy;
  horizontal.loadFromSource("FloorH", std::string("#define AXIS 0\n#define COLUMNS 1\n") + kFloorHead + kFloorPass, "main");
  vertical.loadFromSource("FloorV", std::string("#define AXIS 1\n#define COLUMNS 8\n") + kFloorHead + kFloorPass, "main");
  tentHorizontal.loadFromSource("FloorTentH", std::string("#define AXIS 0\n#define COLUMNS 1\n") + kFloorHead + kFloorTent, "main");
  tentVertical.loadFromSource("FloorTentV", std::string("#define AXIS 1\n#define COLUMNS 8\n") + kFloorHead + kFloorTent, "main");
  copy.loadFromSource("FloorCopy", kFloorCopy, "main");
  const int32_t r = 15;
  print("horizontal box pass, radius 15", measure(runs, [&] {
          computePass(horizontal, *picture, constants, kWidth + 2 * r, kHeight, r, (kHeight + 7) / 8);
        }));
  print("vertical box pass, radius 15", measure(runs, [&] {
          computePass(vertical, *picture, constants, kWidth, kHeight + 2 * r, r, (kWidth + 63) / 64);
        }));
  // Range 30's tents: two boxes of radius 8 and 7 per axis, here both 8.
  const int32_t t = 8;
  print("horizontal tent pass", measure(runs, [&] {
          computePass(tentHorizontal, *picture, constants, kWidth + 4 * t, kHeight, t, (kHeight + 7) / 8);
        }));
  print("vertical tent pass", measure(runs, [&] {
          computePass(tentVertical, *picture, constants, kWidth, kHeight + 4 * t, t, (kWidth + 63) / 64);
        }));
  print("copy, compute (8x8 groups)", measure(runs, [&] {
          computePass(copy, *picture, constants, kWidth, kHeight, 0, kWidth / 8, (kHeight + 7) / 8);
        }));
  Media::PixelShader& copyPixels =
      System::Service<Resource::ResourceService>::get()->shaders.pixelShader(Resource::ShaderList::kCopy);
  print("copy, pixel shader", measure(runs, [&] {
          Image out = Media::ResourceBuffer::createOverwritten(kWidth, kHeight);
          copyPixels.draw(*out, *picture, nullptr);
        }));
  return 0;
}
