// Time of a 1920x1080 blend-mode composition and of a 1920x1080 YUY2 upload into the working format, on the
// machine's Vulkan driver, for later comparison.
#include <benchmark/benchmark.h>

#include <cstring>

#include "media/gpu/ConstantBufferCommon.h"
#include "media/gpu/ImageBuffer.h"
#include "media/gpu/RenderBuffer.h"
#include "media/gpu/ResourceBuffer.h"
#include "media/gpu/ResourceConvert.h"
#include "media/gpu/YuvPlanes.h"
#include "media/resource/ResourceService.h"
#include "platform/gpu/Context.h"
#include "system/Service.h"

namespace {

struct Services {
  Services()
      : direct3D(System::Service<Media::Direct3DService>::acquire()),
        resources(System::Service<Resource::ResourceService>::acquire()) {}
  ~Services() {
    System::Service<Resource::ResourceService>::release();
    System::Service<Media::Direct3DService>::release();
  }
  Media::Direct3DService& direct3D;
  Resource::ResourceService& resources;
};

// The overlay mode (5) of a half-transparent layer onto a frame, drawn "over" as the output stage does.
void BlendModeComposition(benchmark::State& state) {
  Services s;
  Media::ResourceBuffer layer(1920, 1080), frameCopy(1920, 1080);
  layer.clear(0.5f);
  frameCopy.clear(0.25f);
  Media::RenderBuffer frame;
  frame.createTexture2D(1920, 1080);
  struct {
    int32_t blend;
    float alpha;
    float unused[2];
  } block{5, 0.75f, {}};
  std::shared_ptr<Gpu::Buffer> constants;
  Media::ConstantBufferCommon::create(constants, &block, sizeof(block));
  Media::PixelShader& shader = s.resources.shaders.pixelShader(Resource::ShaderList::kBlendComposition);
  const auto& over = s.resources.blendStates.get(Shader::BlendStateList::kPremultipliedOver);
  for (auto _ : state) {
    s.direct3D.context->setConstantBuffers(Gpu::ShaderStage::kPixel, 0, 1, &constants);
    shader.draw(frame, layer, frameCopy, over);
    s.direct3D.context->finish();
  }
}
BENCHMARK(BlendModeComposition)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();

// A decoded YUY2 frame uploaded and converted into the working format (BT.709 at this height).
void Yuy2ToWorkingFormat(benchmark::State& state) {
  Services s;
  auto image = Media::ImageBuffer::create(107, 1920, 1080);
  for (uint32_t y = 0; y < 1080; ++y) {
    uint8_t* row = image->row(y);
    for (uint32_t x = 0; x < 1920 * 2; ++x) row[x] = static_cast<uint8_t>(x % 2 ? 128 + (x + y) % 64 : 16 + x % 200);
  }
  Media::ResourceBuffer destination(1920, 1080);
  for (auto _ : state) {
    Media::ResourceConvert().convert(*image, destination);
    s.direct3D.context->finish();
  }
}
BENCHMARK(Yuy2ToWorkingFormat)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();

// A decoded 4:2:0 picture's planes converted into the working format, as a filter's source gets it: into a
// destination made for it each time (as a frame's picture is) and into one kept from the last time.
void Planar420ToWorkingFormat(benchmark::State& state) {
  Services s;
  auto image = Media::ImageBuffer::create(Media::ImageBuffer::kPlanar420, 1920, 1080);
  std::memset(image->pixels.data, 128, image->pixels.size);
  Media::YuvPlanes planes(*image);
  const bool fresh = state.range(0) != 0;
  auto kept = std::make_unique<Media::ResourceBuffer>(1920, 1080);
  for (auto _ : state) {
    if (fresh) kept = std::make_unique<Media::ResourceBuffer>(0, 0);
    Media::ResourceConvert().convert(planes, *kept);
    s.direct3D.context->finish();
  }
}
BENCHMARK(Planar420ToWorkingFormat)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
