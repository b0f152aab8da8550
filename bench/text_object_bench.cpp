// The cost of a text object in a 1920x1080 frame: a title of 96 px ("Benchmark Title", DejaVu Sans, white with a
// thin black outline, centred at 80 % of the frame's height) on every frame, rendered through the walk and read
// back. Compares the empty frame, the title unchanged from frame to frame (its drawing is kept and copied) and the
// title whose size moves on every frame (laid out and drawn each time); then the source alone (inputVideo) for
// both, without the walk and read-back.
//
//   text_object_bench [frames]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "bench/BenchSupport.h"
#include "edit/Object.h"
#include "effect/MovementDefine.h"
#include "effects/EffectCatalogue.h"
#include "effects/output/BasicOutput.h"
#include "effects/text/TextInput.h"
#include "media/gpu/ResourceBuffer.h"
#include "platform/gpu/Context.h"
#include "render/VideoRenderContext.h"

namespace {

constexpr uint32_t kWidth = 1920;
constexpr uint32_t kHeight = 1080;

struct Cost {
  double wall;  // ms per frame
  double cpu;   // CPU ms per frame (every thread)
};

template <class F>
Cost timeFrames(int frames, F frame) {
  for (int i = 0; i < 3; ++i) frame(i);  // warm
  const auto start = std::chrono::steady_clock::now();
  const double cpuStart = bench::cpuMilliseconds();
  for (int i = 0; i < frames; ++i) frame(3 + i);
  const double wall = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  return {wall / frames, (bench::cpuMilliseconds() - cpuStart) / frames};
}

Cost walk(Render::RenderVideoWorker& worker, int frames) {
  return timeFrames(frames, [&](int32_t frame) { bench::renderFrame(worker, frame, kWidth); });
}

Cost source(bench::RenderServices& services, const std::shared_ptr<Edit::Object>& object, int frames) {
  return timeFrames(frames, [&](int32_t frame) {
    Render::VideoRenderContext context;
    context.setSceneFrame(services.edit->currentScene, frame);
    context.setObject(object);
    std::unique_ptr<Media::ResourceBuffer> result;
    std::unique_ptr<Media::ResourceBuffer>& image = object->effects.front()->inputVideo(result, context);
    if (!image) std::abort();
    services.direct3D->context->finish();
  });
}

void print(const char* name, const Cost& cost) {
  std::printf("%-44s %10.2f %8.1f %12.2f\n", name, cost.wall, 1000.0 / cost.wall, cost.cpu);
}

}  // namespace

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
  bench::useDataFolder("korvane2-text-bench");
  Effect::EffectCatalogue::install();

  bench::RenderServices services;
  Edit::Scene& scene = services.scene();
  scene.videoWidth = kWidth;
  scene.videoHeight = kHeight;
  Render::RenderVideoWorker& worker = services.render->videoWorker;

  std::printf("text object, %ux%u, %d frames each\n", kWidth, kHeight, frames);
  std::printf("%-44s %10s %8s %12s\n", "", "ms/frame", "fps", "cpu ms/frame");
  print("walk: empty frame", walk(worker, frames));

  std::shared_ptr<Edit::Object> object = scene.createObjectByName(Effect::TextInput::kName, 0, 0, 1000);
  scene.relayout();
  auto& text = dynamic_cast<Effect::TextInput&>(*object->effects.front());
  text.text.text = L"Benchmark Title";
  text.font.value = text.font.options->findValue(L"DejaVu Sans");
  text.size.setValueAt(96, 0);
  text.decoration.value = 4;  // a thin outline: 0.075 x 96 = 7.2 px wide, 3.6 px of it outside the glyphs
  text.alignment.value = 4;
  auto& output = dynamic_cast<Effect::BasicOutput&>(*object->effects.at(1));
  output.y.setValueAt(kHeight * 0.3, 0);
  print("walk: title, unchanged", walk(worker, frames));
  print("source alone: title, unchanged", source(services, object, frames));

  // A size that differs on every frame: each frame is laid out and drawn anew.
  text.size.setMovement(services.registry->findMovement(L"直線移動").movement.get());
  text.size.resizeValues(2);
  text.size.setValueAt(96, 0);
  text.size.setValueAt(106, 1);
  print("walk: title, size moving", walk(worker, frames));
  print("source alone: title, size moving", source(services, object, frames));
  return 0;
}
