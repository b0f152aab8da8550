// Frames per second of the 3-D scene effects at 1920x1080, each frame requested from the walk thread and read
// back to the CPU in its callback: a camera scene of 32 image objects placed and turned in depth (without and
// with a directional light), and a particle output of 10000 copies (on its own and through a camera).
//
//   scene3d_bench [frames]
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "bench/BenchSupport.h"
#include "edit/Object.h"
#include "effects/EffectCatalogue.h"
#include "effects/camera/CameraControl.h"
#include "effects/camera/CameraLight.h"
#include "effects/output/BasicOutput.h"
#include "effects/output/ParticleOutput.h"
#include "media/gpu/ResourceBuffer.h"
#include "render/VideoRenderContext.h"

namespace {

constexpr uint32_t kWidth = 1920;
constexpr uint32_t kHeight = 1080;

// A picture source as a cached image gives it: one GPU image made once, a copy of it per frame.
class BenchImageSource : public Effect::EffectBase {
 public:
  static constexpr wchar_t kName[] = L"ベンチ画像";
  BenchImageSource() : EffectBase(kName, kSource, kVideo, kVideo, nullptr) {}
  std::shared_ptr<EffectBase> createInstance() override { return std::make_shared<BenchImageSource>(); }
  ImageHolder& inputVideo(ImageHolder& result, Render::VideoRenderContext& context) override {
    if (!picture || picture->width != side) {
      picture = std::make_unique<Media::ResourceBuffer>(side, side);
      picture->clear(0.5f);
    }
    result = picture->clone();
    return result;
  }
  uint32_t side = 256;
  std::unique_ptr<Media::ResourceBuffer> picture;
};

void registerEffects(Effect::EffectService& registry) {
  Effect::EffectCatalogue::registerFirstEffects(registry);
  registry.registerEffect<BenchImageSource>();
  Effect::EffectCatalogue::registerLastEffects(registry);
}

// Renders frames one after another at one frame number, each read back before the next is asked for.
void measure(const char* what, Render::RenderVideoWorker& worker, int32_t frame, int frames) {
  auto renderOne = [&] { bench::renderFrame(worker, frame, kWidth); };
  for (int i = 0; i < 2; ++i) renderOne();  // pipelines, pools and caches warm
  const auto start = std::chrono::steady_clock::now();
  const double cpuStart = bench::cpuMilliseconds();
  for (int i = 0; i < frames; ++i) renderOne();
  const double wall = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  const double ms = wall / frames;
  const double cpu = (bench::cpuMilliseconds() - cpuStart) / frames;
  std::printf("%-44s %10.2f %8.2f %12.2f\n", what, ms, 1000.0 / ms, cpu);
}

}  // namespace

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
  bench::useDataFolder("korvane2-scene3d-bench");
  Effect::EffectService::setCatalogue({&registerEffects, {}, {}});

  bench::RenderServices services;
  Edit::Scene& scene = services.scene();
  scene.videoWidth = kWidth;
  scene.videoHeight = kHeight;
  Render::RenderVideoWorker& worker = services.render->videoWorker;
  std::printf("3-D scene effects, %ux%u, %d frames each, read back to the CPU\n", kWidth, kHeight, frames);
  std::printf("%-44s %10s %8s %12s\n", "scene", "ms/frame", "fps", "cpu ms/frame");

  // The camera scene: 32 images of 256 x 256 on a 8 x 4 grid, each at its own depth and turn.
  std::shared_ptr<Edit::Object> cameraObject = scene.createObjectByName(Effect::CameraControl::kName, 0, 0, 1000);
  auto& camera = dynamic_cast<Effect::CameraControl&>(*cameraObject->effects.front());
  camera.y.setValueAt(-300, 0);
  for (int i = 0; i < 32; ++i) {
    std::shared_ptr<Edit::Object> object = scene.createObjectByName(BenchImageSource::kName, i + 1, 0, 1000);
    auto& output = dynamic_cast<Effect::BasicOutput&>(*object->effects.at(1));
    output.x.setValueAt(-840 + (i % 8) * 240, 0);
    output.y.setValueAt(-360 + (i / 8) * 240, 0);
    output.z.setValueAt((i * 37) % 400 - 200, 0);
    output.rotationY.setValueAt((i * 23) % 90 - 45, 0);
    if (i % 4 == 0) output.transparency.setValueAt(30, 0);  // some go through the transparent layer
  }
  scene.relayout();
  measure("camera, 32 objects", worker, 0, frames);
  auto* light = dynamic_cast<Effect::CameraLight*>(cameraObject->addEffect(Effect::CameraLight::kName, nullptr).get());
  light->latitude.setValueAt(30, 0);
  scene.relayout();
  measure("camera, 32 objects, directional light", worker, 0, frames);

  // The particle scene: 10000 copies of a 16 x 16 image at the frame where 10500 were emitted.
  scene.clear();
  std::shared_ptr<Edit::Object> emitter = scene.createObjectByName(BenchImageSource::kName, 1, 0, 100000);
  dynamic_cast<BenchImageSource&>(*emitter->effects.front()).side = 16;
  // The particle output in place of the standard one.
  emitter->effects.at(1) = Effect::EffectService::instance()->createEffect(Effect::ParticleOutput::kName);
  auto* particles = dynamic_cast<Effect::ParticleOutput*>(emitter->effects.at(1).get());
  if (particles == nullptr) {
    std::fprintf(stderr, "the particle output did not replace the standard output\n");
    return 1;
  }
  particles->rate.setValueAt(500, 0);
  particles->lifetime.setValueAt(0, 0);
  scene.relayout();
  const int32_t frame = 21 * 30;
  measure("particles, 10000 copies", worker, frame, frames);
  scene.createObjectByName(Effect::CameraControl::kName, 0, 0, 100000);
  scene.relayout();
  measure("particles, 10000 copies, through a camera", worker, frame, frames);
  return 0;
}
