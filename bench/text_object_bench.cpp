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
#include <filesystem>
#include <future>
#include <memory>

#include <sys/resource.h>

#include "edit/EditService.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "effect/EffectService.h"
#include "effect/MovementDefine.h"
#include "effects/EffectCatalogue.h"
#include "effects/output/BasicOutput.h"
#include "effects/text/TextInput.h"
#include "media/gpu/Direct3DService.h"
#include "media/gpu/ImageBuffer.h"
#include "media/gpu/RenderBuffer.h"
#include "media/gpu/ResourceBuffer.h"
#include "media/resource/ResourceService.h"
#include "platform/gpu/Context.h"
#include "render/RenderService.h"
#include "render/VideoRenderContext.h"
#include "system/Service.h"
#include "system/SettingService.h"

namespace {

constexpr uint32_t kWidth = 1920;
constexpr uint32_t kHeight = 1080;

struct Services {
  Services() {
    System::Service<Setting::SettingService>::acquire();
    direct3D = &System::Service<Media::Direct3DService>::acquire();
    System::Service<Resource::ResourceService>::acquire();
    registry = &System::Service<Effect::EffectService>::acquire();
    edit = &System::Service<Edit::EditService>::acquire();
    render = &System::Service<Render::RenderService>::acquire();
  }
  ~Services() {
    render->stop();
    System::Service<Render::RenderService>::release();
    System::Service<Edit::EditService>::release();
    System::Service<Effect::EffectService>::release();
    System::Service<Resource::ResourceService>::release();
    System::Service<Media::Direct3DService>::release();
    System::Service<Setting::SettingService>::release();
  }
  Media::Direct3DService* direct3D;
  Effect::EffectService* registry;
  Edit::EditService* edit;
  Render::RenderService* render;
};

double cpuMilliseconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0 +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
}

struct Cost {
  double wall;  // ms per frame
  double cpu;   // CPU ms per frame (every thread)
};

template <class F>
Cost timeFrames(int frames, F frame) {
  for (int i = 0; i < 3; ++i) frame(i);  // warm
  const auto start = std::chrono::steady_clock::now();
  const double cpuStart = cpuMilliseconds();
  for (int i = 0; i < frames; ++i) frame(3 + i);
  const double wall = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  return {wall / frames, (cpuMilliseconds() - cpuStart) / frames};
}

Cost walk(Render::RenderVideoWorker& worker, int frames) {
  return timeFrames(frames, [&](int32_t frame) {
    std::promise<void> done;
    worker.requestRenderingFrame(Render::RenderTaskType::OneOff, frame,
                                 [&](int32_t, Media::RenderBuffer& buffer, Anchor::AnchorList&) {
                                   std::shared_ptr<Media::ImageBuffer> image = buffer.readImageBuffer();
                                   if (!image || image->width != kWidth) std::abort();
                                   done.set_value();
                                 });
    done.get_future().wait();
  });
}

Cost source(Services& services, const std::shared_ptr<Edit::Object>& object, int frames) {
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
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  const std::filesystem::path data = std::filesystem::temp_directory_path() / "korvane2-text-bench";
  std::filesystem::create_directories(data);
  setenv("KORVANE2_APPDATA", data.c_str(), 1);
  Effect::EffectCatalogue::install();

  Services services;
  Edit::Scene& scene = *services.edit->currentScene;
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
