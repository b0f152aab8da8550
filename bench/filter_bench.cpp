// Milliseconds per 1920x1080 frame of the blur stage and of two filters built on it, on the machine's Vulkan
// driver: the box blur at radius 10, 50, 200 and 500 in both forms (pixel shaders, compute shaders; edge-clamping
// mode, so every frame stays 1080p), the glow with its defaults and the chroma key on a green screen. Each figure
// is the median of the runs (after two warm-up runs), the GPU finished each time.
//
//   filter_bench [runs]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "bench/FilterBenchSupport.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "effect/EffectService.h"
#include "effects/EffectCatalogue.h"
#include "effects/blur/BokashiFilter.h"
#include "effects/key/ChromaKeyFilter.h"
#include "effects/light/GlowFilter.h"
#include "media/gpu/Direct3DService.h"
#include "media/gpu/ImageBuffer.h"
#include "media/gpu/ResourceBuffer.h"
#include "media/resource/ResourceService.h"
#include "platform/gpu/Context.h"
#include "render/VideoRenderContext.h"
#include "system/Service.h"
#include "system/SettingService.h"

namespace {

constexpr uint32_t kWidth = bench::kPictureWidth;
constexpr uint32_t kHeight = bench::kPictureHeight;
using Image = std::unique_ptr<Media::ResourceBuffer>;

// One frame: a copy of the picture through the work, the GPU finished.
double measure(Media::ResourceBuffer& picture, int runs, const std::function<Image(Image)>& work) {
  Gpu::Context& context = *Media::Direct3DService::Get().context;
  std::vector<double> times;
  for (int i = 0; i < runs + 2; ++i) {
    Image copy = picture.clone();
    context.finish();
    const auto start = std::chrono::steady_clock::now();
    Image out = work(std::move(copy));
    context.finish();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (i >= 2) times.push_back(ms);
  }
  return bench::median(times);
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  const std::filesystem::path data = std::filesystem::temp_directory_path() / "korvane2-filter-bench";
  std::filesystem::create_directories(data);
  setenv("KORVANE2_APPDATA", data.c_str(), 1);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);  // the services need no display
  Effect::EffectCatalogue::install();
  bench::FilterServices services;
  Image picture = bench::greenScreenPicture();

  auto scene = std::make_shared<Edit::Scene>(0, 0);
  scene->videoWidth = kWidth;
  scene->videoHeight = kHeight;
  auto object = std::make_shared<Edit::Object>(0, 100, 0);
  Render::VideoRenderContext renderContext;
  renderContext.setSceneFrame(scene, 0);
  renderContext.setObject(object);

  std::printf("filters on %ux%u, median of %d runs, ms per frame\n", kWidth, kHeight, runs);
  Effect::BoxBlur& stage = Effect::BokashiFilter::prototype()->getCommonResource()->stage;
  std::printf("%-28s %10s %10s\n", "blur (edge-clamping)", "pixel", "compute");
  for (int radius : {10, 50, 200, 500}) {
    double ms[2];
    int k = 0;
    for (auto engine : {Effect::BoxBlur::Engine::kPixel, Effect::BoxBlur::Engine::kCompute}) {
      ms[k++] = measure(*picture, runs, [&](Image image) {
        return stage.blur(std::move(image), radius, 0.0f, Effect::BoxBlur::kFixedClamp, engine);
      });
    }
    std::printf("  radius %-19d %10.1f %10.1f\n", radius, ms[0], ms[1]);
  }
  const double grow500 = measure(*picture, runs, [&](Image image) {
    return stage.blur(std::move(image), 500, 0.0f, Effect::BoxBlur::kExpand);
  });
  std::printf("  radius 500, growing (2920x2080 out), auto: %.1f\n", grow500);

  const auto run = [&](const wchar_t* name, const std::function<void(Effect::EffectBase&)>& setup) {
    std::shared_ptr<Effect::EffectBase> effect = services.registry->createEffect(name);
    setup(*effect);
    object->effects = {effect};
    return measure(*picture, runs, [&](Image image) {
      Image result;
      effect->filterVideo(result, renderContext, std::move(image));
      return result;
    });
  };
  std::printf("%-28s %10.1f\n", "glow (defaults)", run(L"グロー", [](Effect::EffectBase&) {}));
  std::printf("%-28s %10.1f\n", "glow (通常, 拡散 50)", run(L"グロー", [](Effect::EffectBase& e) {
                dynamic_cast<Effect::GlowFilter&>(e).shape.value = 0;
              }));
  std::printf("%-28s %10.1f\n", "chroma key (green)", run(L"クロマキー", [](Effect::EffectBase& e) {
                dynamic_cast<Effect::ChromaKeyFilter&>(e).key.setColor(0, 200, 0);
              }));
  return 0;
}
