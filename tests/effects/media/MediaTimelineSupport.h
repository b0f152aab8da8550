#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "edit/EditService.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "effect/EffectService.h"
#include "effects/EffectCatalogue.h"
#include "media/audio/AudioBuffer.h"
#include "media/gpu/Direct3DService.h"
#include "media/gpu/GpuPixels.h"
#include "media/gpu/ImageBuffer.h"
#include "media/gpu/RenderBuffer.h"
#include "media/resource/ResourceService.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "plugin/input/InputService.h"
#include "render/RenderService.h"
#include "render/RenderTestSupport.h"
#include "render/cache/CacheService.h"
#include "support/AcquiredServices.h"
#include "support/LogCapture.h"
#include "support/MediaFixtures.h"
#include "support/TestEnv.h"
#include "system/File.h"
#include "system/FileName.h"
#include "system/Service.h"
#include "system/SettingService.h"
#include "system/Text.h"

namespace kvtest {

// The program's services in their order (input service and caches included) with the built-in catalogue, and
// the current scene: 64 x 36 at 30 frames per second, 48000 Hz.
class MediaTimelineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    System::File::removeFile(System::FileName::getExpandedPath(L"%AppData%/korvane2.ini"));
    Effect::EffectCatalogue::install();
    ASSERT_TRUE(installTestInputPlugin());
    services.acquire<Setting::SettingService>();
    direct3D = &services.acquire<Media::Direct3DService>();
    services.acquire<Resource::ResourceService>();
    services.acquire<Plugin::InputService>();
    caches = &services.acquire<Cache::CacheService>();
    registry = &services.acquire<Effect::EffectService>();
    edit = &services.acquire<Edit::EditService>();
    render = &services.acquire<Render::RenderService>();
    edit->setCurrentScene(0);
    scene = edit->currentScene;
    scene->videoWidth = 64;
    scene->videoHeight = 36;
    scene->videoRate = 30;
    scene->videoScale = 1;
    scene->audioRate = 48000;
  }
  void TearDown() override {
    if (render) render->stop();
    scene.reset();
    services.releaseThrough<Plugin::InputService>();
    if (direct3D) {
      direct3D->context->finish();
      EXPECT_EQ(direct3D->device->validationMessageCount(), 0);
    }
    services.releaseAll();
  }

  // An object of the named source on a layer of a scene, with the output effect that the registry pairs with it.
  std::shared_ptr<Edit::Object> place(Edit::Scene& target, const wchar_t* source, int32_t layer, int32_t start,
                                      int32_t end) {
    std::shared_ptr<Edit::Object> object = target.createObjectByName(source, layer, start, end);
    Effect::EffectDefine& output = registry->getOutputEffect(registry->findEffect(source));
    object->effects.push_back(registry->createEffect(output.getName()));
    target.relayout();
    return object;
  }
  template <class T>
  static T& source(const std::shared_ptr<Edit::Object>& object) {
    return dynamic_cast<T&>(*object->effects.front());
  }

  // A frame of the current scene through the walk, read back.
  Pixels renderFrame(int32_t frame) { return kvtest::render::renderFrame(render->videoWorker, frame); }
  // The samples of a frame of the current scene (left, right).
  std::vector<std::vector<float>> renderAudio(int32_t frame) {
    std::promise<std::vector<std::vector<float>>> done;
    render->audioWorker.requestRenderingAudio(Render::RenderTaskType::OneOff, frame,
                                              [&](int32_t, Media::AudioBuffer& buffer) {
                                                std::vector<std::vector<float>> channels(2);
                                                for (int c = 0; c < 2; ++c) {
                                                  const float* data = buffer.getChannelData(c);
                                                  channels[c].assign(data, data + buffer.samples);
                                                }
                                                done.set_value(channels);
                                              });
    return wait(done.get_future());
  }

  // A made-up media file of the tests' plug-in (tests/programs/TestInputPlugin.cpp).
  std::wstring madeUp(const std::string& name, const std::string& description) {
    const std::string path = dir.file(name);
    writeFile(path, description);
    return System::utf8ToWide(path);
  }

  template <class T>
  static T wait(std::future<T> future) {
    if (future.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
      ADD_FAILURE() << "no result";
      std::abort();
    }
    return future.get();
  }

  TempDir dir;
  LogCapture log;
  Media::Direct3DService* direct3D = nullptr;
  Cache::CacheService* caches = nullptr;
  Effect::EffectService* registry = nullptr;
  Edit::EditService* edit = nullptr;
  Render::RenderService* render = nullptr;
  std::shared_ptr<Edit::Scene> scene;
  // Declared after the log: services left by a set-up that stopped half-way go while it still captures.
  AcquiredServices services;
};

}  // namespace kvtest
