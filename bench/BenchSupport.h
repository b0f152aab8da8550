#pragma once

// What the renderer benchmarks share: a data folder of their own, the services a frame request needs, the
// process's CPU time and one frame through the walk, read back.
#include <sys/resource.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <memory>
#include <string>

#include "edit/EditService.h"
#include "edit/Scene.h"
#include "effect/EffectBase.h"
#include "effect/EffectService.h"
#include "media/gpu/Direct3DService.h"
#include "media/gpu/ImageBuffer.h"
#include "media/gpu/RenderBuffer.h"
#include "media/gpu/ResourceBuffer.h"
#include "media/resource/ResourceService.h"
#include "render/RenderService.h"
#include "system/Service.h"
#include "system/SettingService.h"

namespace bench {

// Points the program's data folder at a folder of the temporary folder, so that a benchmark neither reads nor
// writes the user's settings.
inline void useDataFolder(const char* name) {
  const std::filesystem::path data = std::filesystem::temp_directory_path() / name;
  std::filesystem::create_directories(data);
  setenv("KORVANE2_APPDATA", data.c_str(), 1);
}

// Settings, GPU and shared drawing resources, the effect registry, the edit service and the render service,
// started in the program's order and released in the reverse one. They need no display: Qt runs offscreen unless
// the caller chose a platform.
struct RenderServices {
  RenderServices() {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    System::Service<Setting::SettingService>::acquire();
    direct3D = &System::Service<Media::Direct3DService>::acquire();
    System::Service<Resource::ResourceService>::acquire();
    registry = &System::Service<Effect::EffectService>::acquire();
    edit = &System::Service<Edit::EditService>::acquire();
    render = &System::Service<Render::RenderService>::acquire();
  }
  ~RenderServices() {
    render->stop();
    System::Service<Render::RenderService>::release();
    System::Service<Edit::EditService>::release();
    System::Service<Effect::EffectService>::release();
    System::Service<Resource::ResourceService>::release();
    System::Service<Media::Direct3DService>::release();
    System::Service<Setting::SettingService>::release();
  }
  RenderServices(const RenderServices&) = delete;
  RenderServices& operator=(const RenderServices&) = delete;

  Edit::Scene& scene() { return *edit->currentScene; }

  Media::Direct3DService* direct3D;
  Effect::EffectService* registry;
  Edit::EditService* edit;
  Render::RenderService* render;
};

// The process's CPU time (every thread, the driver's included) in milliseconds: on a shared machine it says more
// about the work a frame takes than the wall time does.
inline double cpuMilliseconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0 +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
}

// An image object's source as a decoded, cached picture gives it: one 1920x1080 GPU image made once, and each
// frame a GPU copy of it for the chain to own.
class CachedImageSource : public Effect::EffectBase {
 public:
  static constexpr wchar_t kName[] = L"ベンチ画像";
  CachedImageSource() : EffectBase(kName, kSource, kVideo, kVideo, nullptr) {}
  std::shared_ptr<EffectBase> createInstance() override { return std::make_shared<CachedImageSource>(); }
  ImageHolder& inputVideo(ImageHolder& result, Render::VideoRenderContext&) override {
    if (!picture) {
      picture = std::make_unique<Media::ResourceBuffer>(1920, 1080);
      picture->clear(0.25f);
    }
    result = picture->clone();
    return result;
  }
  std::unique_ptr<Media::ResourceBuffer> picture;
};

// Renders a frame through the walk and waits until it is read back to the CPU; a picture missing or not `width`
// wide ends the program, since its figures would mean nothing.
inline void renderFrame(Render::RenderVideoWorker& worker, int32_t frame, uint32_t width) {
  std::promise<void> done;
  worker.requestRenderingFrame(Render::RenderTaskType::OneOff, frame,
                               [&](int32_t, Media::RenderBuffer& buffer, Anchor::AnchorList&) {
                                 std::shared_ptr<Media::ImageBuffer> image = buffer.readImageBuffer();
                                 if (!image || image->width != width) std::abort();
                                 done.set_value();
                               });
  done.get_future().wait();
}

}  // namespace bench
