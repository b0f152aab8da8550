#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <future>
#include <memory>
#include <numbers>

#include "edit/EditService.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "effect/EffectService.h"
#include "effect/EffectItemFontSelect.h"
#include "effects/EffectCatalogue.h"
#include "media/audio/AudioBlockBuffer.h"
#include "media/audio/RawAudioBlockBuffer.h"
#include "media/draw/Direct2DService.h"
#include "media/gpu/GpuPixels.h"
#include "media/gpu/ResourceBuffer.h"
#include "media/resource/ResourceService.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "render/AudioRenderContext.h"
#include "render/RenderService.h"
#include "render/RenderTestSupport.h"
#include "render/VideoRenderContext.h"
#include "support/LogCapture.h"
#include "system/File.h"
#include "system/FileName.h"
#include "system/Service.h"
#include "system/SettingService.h"

namespace kvtest {

// A sound source for tests: a sine of "周波数" Hz and amplitude "振幅" on both channels, phase 0 at the object's
// first sample.
class SineSource : public Effect::EffectBase {
 public:
  static constexpr const wchar_t* kName = L"テスト正弦波";
  SineSource() : EffectBase(kName, kSource, kAudio, kAudio, nullptr) {}
  std::shared_ptr<EffectBase> createInstance() override { return std::make_shared<SineSource>(); }
  SampleHolder& inputAudio(SampleHolder& result, Render::AudioRenderContext& context) override {
    Media::RawAudioBlockBuffer raw;
    raw.format = Media::kWaveFormatIeeeFloat;
    raw.bits = 32;
    raw.channels = 2;
    raw.samples = context.sampleRange.count;
    raw.data.allocMemory(static_cast<uint32_t>(raw.samples) * 8);
    raw.data.size = static_cast<uint32_t>(raw.samples) * 8;
    auto* samples = raw.data.as<float>();
    const double f = frequency.valueAt(0), a = amplitude.valueAt(0);
    for (int32_t i = 0; i < raw.samples; ++i) {
      const double t = static_cast<double>(context.sampleRange.offset + i) / context.sampleRange.rate;
      samples[2 * i] = samples[2 * i + 1] = static_cast<float>(a * std::sin(2 * std::numbers::pi * f * t));
    }
    result = std::make_unique<Media::AudioBlockBuffer>(raw);
    return result;
  }
  Effect::EffectItemNumber frequency{items, L"周波数", 480, 1, 20000, 1};
  Effect::EffectItemNumber amplitude{items, L"振幅", 1, 0, 1, 0.001};
};

// The font list of text items is built once, at its first use, from the drawing service's families (as the
// program builds it after that service starts). Other tests of this program make text effects without the
// service, so the list is built here, before any test runs.
class FontListEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    System::Service<Media::Direct2DService>::acquire();
    (void)Effect::EffectItemFontSelect::getFontList();
    System::Service<Media::Direct2DService>::release();
  }
};
inline ::testing::Environment* const fontListEnvironment =
    ::testing::AddGlobalTestEnvironment(new FontListEnvironment);

// The program's services in their order (so the font and figure lists are built from the installed fonts and
// figures), the built-in catalogue with the test sine, and a 160 x 90 scene at 30 frames per second and 48 kHz.
class SourceObjectTest : public ::testing::Test {
 protected:
  SourceObjectTest() {
    System::File::removeFile(System::FileName::getExpandedPath(L"%AppData%/korvane2.ini"));
    Effect::EffectService::setCatalogue({[](Effect::EffectService& registry) {
                                           Effect::EffectCatalogue::registerFirstEffects(registry);
                                           registry.registerEffect<SineSource>();
                                         },
                                         {},
                                         &Effect::EffectCatalogue::registerLastEffects});
  }
  void SetUp() override {
    System::Service<Setting::SettingService>::acquire();
    direct3D = &System::Service<Media::Direct3DService>::acquire();
    System::Service<Resource::ResourceService>::acquire();
    registry = &System::Service<Effect::EffectService>::acquire();
    edit = &System::Service<Edit::EditService>::acquire();
    render = &System::Service<Render::RenderService>::acquire();
    scene().videoWidth = 160;
    scene().videoHeight = 90;
    scene().videoRate = 30;
    scene().videoScale = 1;
    scene().audioRate = 48000;
  }
  void TearDown() override {
    render->stop();
    System::Service<Render::RenderService>::release();
    System::Service<Edit::EditService>::release();
    System::Service<Effect::EffectService>::release();
    kvtest::render::expectNoValidationMessages(*direct3D, log);
    System::Service<Resource::ResourceService>::release();
    System::Service<Media::Direct3DService>::release();
    System::Service<Setting::SettingService>::release();
  }

  Edit::Scene& scene() { return *edit->currentScene; }

  // An object of the named source (with its default output) on a layer of the current scene.
  std::shared_ptr<Edit::Object> add(const wchar_t* name, int32_t layer = 0, int32_t start = 0, int32_t end = 99) {
    std::shared_ptr<Edit::Object> object = scene().createObjectByName(name, layer, start, end);
    scene().relayout();
    return object;
  }
  template <class T>
  static T& source(const std::shared_ptr<Edit::Object>& object) {
    return dynamic_cast<T&>(*object->effects.front());
  }

  // A frame of the current scene through the walk, read back.
  Pixels renderFrame(int32_t frame) { return kvtest::render::renderFrame(render->videoWorker, frame); }

  // The context in which the walk would run the object's source at a frame (no frame buffer).
  Render::VideoRenderContext contextOf(const std::shared_ptr<Edit::Object>& object, int32_t frame) {
    Render::VideoRenderContext context;
    context.setSceneFrame(edit->currentScene, frame);
    context.setObject(object);
    context.objectList = std::make_shared<Render::RenderContext::ObjectList>(1, object);
    return context;
  }
  // The object's source image at a frame.
  std::unique_ptr<Media::ResourceBuffer> input(const std::shared_ptr<Edit::Object>& object, int32_t frame,
                                               Render::VideoRenderContext* out = nullptr) {
    Render::VideoRenderContext context = contextOf(object, frame);
    std::unique_ptr<Media::ResourceBuffer> result;
    std::unique_ptr<Media::ResourceBuffer>& image = object->effects.front()->inputVideo(result, context);
    std::unique_ptr<Media::ResourceBuffer> taken = std::move(image);
    if (out) *out = context;
    return taken;
  }

  LogCapture log;
  Media::Direct3DService* direct3D = nullptr;
  Effect::EffectService* registry = nullptr;
  Edit::EditService* edit = nullptr;
  Render::RenderService* render = nullptr;
};

// The bounding box of the pixels whose alpha is above a threshold; empty (right < left) when none is.
struct InkBox {
  int left = 0, top = 0, right = -1, bottom = -1;
  bool empty() const { return right < left; }
  float centerX() const { return (left + right + 1) * 0.5f; }
  float centerY() const { return (top + bottom + 1) * 0.5f; }
};
inline InkBox inkBox(const Pixels& pixels, uint32_t width, uint32_t height, float threshold = 0.5f) {
  InkBox box{static_cast<int>(width), static_cast<int>(height), -1, -1};
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      if (pixels.at(x, y)[3] <= threshold) continue;
      box.left = std::min(box.left, static_cast<int>(x));
      box.top = std::min(box.top, static_cast<int>(y));
      box.right = std::max(box.right, static_cast<int>(x));
      box.bottom = std::max(box.bottom, static_cast<int>(y));
    }
  }
  if (box.right < 0) box = InkBox{};
  return box;
}

}  // namespace kvtest
