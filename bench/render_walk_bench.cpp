// Frames per second of the render walk: a 1920x1080 scene of N full-frame image objects drawn by the standard
// output stage, each frame requested from the walk thread and read back to the CPU in its callback, as export
// and the frame copy do. Prints the frame rate, the process's CPU time per frame (every thread, the driver's
// included) and the cost per object (over the empty frame) for N = 1, 8 and 32, or the counts given.
//
//   render_walk_bench [frames] [N ...]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/BenchSupport.h"
#include "edit/Object.h"
#include "effects/EffectCatalogue.h"
#include "effects/output/BasicOutput.h"
#include "media/gpu/ResourceBuffer.h"
#include "render/VideoRenderContext.h"

namespace {

constexpr uint32_t kWidth = 1920;
constexpr uint32_t kHeight = 1080;

using bench::CachedImageSource;

void registerEffects(Effect::EffectService& registry) {
  Effect::EffectCatalogue::registerFirstEffects(registry);
  registry.registerEffect<CachedImageSource>();
}

struct Cost {
  double wall;  // ms per frame
  double cpu;   // CPU ms per frame
};

// Renders frames one after another (each read back before the next is asked for).
Cost measure(Render::RenderVideoWorker& worker, int frames) {
  auto renderOne = [&](int32_t frame) { bench::renderFrame(worker, frame, kWidth); };
  for (int i = 0; i < 3; ++i) renderOne(i);  // pipelines, pools and caches warm
  const auto start = std::chrono::steady_clock::now();
  const double cpuStart = bench::cpuMilliseconds();
  for (int i = 0; i < frames; ++i) renderOne(i % 100);
  const double wall = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  return {wall / frames, (bench::cpuMilliseconds() - cpuStart) / frames};
}

}  // namespace

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
  std::vector<int> counts;
  for (int i = 2; i < argc; ++i) counts.push_back(std::max(0, std::atoi(argv[i])));
  if (counts.empty()) counts = {1, 8, 32};

  bench::useDataFolder("korvane2-render-bench");
  Effect::EffectService::setCatalogue({&registerEffects, {}, {}});

  bench::RenderServices services;
  Edit::Scene& scene = services.scene();
  scene.videoWidth = kWidth;
  scene.videoHeight = kHeight;
  Render::RenderVideoWorker& worker = services.render->videoWorker;

  const Cost empty = measure(worker, frames);
  std::printf("render walk, %ux%u, %d frames each, read back to the CPU\n", kWidth, kHeight, frames);
  std::printf("%8s %10s %8s %12s %12s %14s\n", "objects", "ms/frame", "fps", "cpu ms/frame", "ms/object",
              "cpu ms/object");
  std::printf("%8d %10.2f %8.2f %12.2f %12s %14s\n", 0, empty.wall, 1000.0 / empty.wall, empty.cpu, "-", "-");
  int placed = 0;
  for (int count : counts) {
    for (; placed < count; ++placed) {
      std::shared_ptr<Edit::Object> object = scene.createObjectByName(CachedImageSource::kName, placed, 0, 1000);
      auto& output = dynamic_cast<Effect::BasicOutput&>(*object->effects.at(1));
      output.transparency.setValueAt(50, 0);  // every object shows through the next
    }
    scene.relayout();
    const Cost cost = measure(worker, frames);
    const double perObject = count > 0 ? (cost.wall - empty.wall) / count : 0.0;
    const double cpuPerObject = count > 0 ? (cost.cpu - empty.cpu) / count : 0.0;
    std::printf("%8d %10.2f %8.2f %12.2f %12.2f %14.2f\n", count, cost.wall, 1000.0 / cost.wall, cost.cpu, perObject,
                cpuPerObject);
  }
  return 0;
}
