// Time of a 1920x1080 full-frame pass and of a read-back on the machine's Vulkan driver, for later comparison.
// Wall time: the GPU work runs on the driver's threads, not on the one that records it.
#include <benchmark/benchmark.h>

#include "media/gpu/ImageBuffer.h"
#include "media/gpu/RenderBuffer.h"
#include "media/gpu/ResourceBuffer.h"
#include "media/resource/ResourceService.h"
#include "platform/gpu/Context.h"
#include "system/Service.h"

namespace {

struct Gpu1080 {
  Gpu1080()
      : service(System::Service<Media::Direct3DService>::acquire()),
        resources(System::Service<Resource::ResourceService>::acquire()),
        source(1920, 1080),
        frame() {
    frame.createTexture2D(1920, 1080);
    source.clear(0.5f);
  }
  ~Gpu1080() {
    System::Service<Resource::ResourceService>::release();
    System::Service<Media::Direct3DService>::release();
  }
  Media::Direct3DService& service;
  Resource::ResourceService& resources;
  Media::ResourceBuffer source;
  Media::RenderBuffer frame;
};

void FullFramePass(benchmark::State& state) {
  Gpu1080 gpu;
  Media::PixelShader& copy = gpu.resources.shaders.pixelShader(Resource::ShaderList::kCopy);
  for (auto _ : state) {
    copy.draw(gpu.frame, gpu.source);
    gpu.service.context->finish();
  }
}
BENCHMARK(FullFramePass)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();

void ReadBack(benchmark::State& state) {
  Gpu1080 gpu;
  for (auto _ : state) {
    std::shared_ptr<Media::ImageBuffer> image = gpu.frame.readImageBuffer();
    benchmark::DoNotOptimize(image->pixels.data);
  }
}
BENCHMARK(ReadBack)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
