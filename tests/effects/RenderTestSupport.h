#pragma once

#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <memory>
#include <string>

#include "edit/Object.h"
#include "edit/Scene.h"
#include "effect/EffectItemNumber.h"
#include "effects/EffectsTestSupport.h"
#include "media/gpu/GpuPixels.h"
#include "media/gpu/MediaGpuTest.h"
#include "render/VideoRenderContext.h"

namespace kvtest {

// A picture source for tests, before the file objects exist: a width x height image of one straight colour, or
// with "模様" 1 a horizontal ramp whose red is (x + 0.5) / width.
class TestImageSource : public Effect::EffectBase {
 public:
  static constexpr const wchar_t* kName = L"テスト画像";
  TestImageSource() : EffectBase(kName, kSource, kVideo, kVideo, nullptr) {}
  std::shared_ptr<EffectBase> createInstance() override { return std::make_shared<TestImageSource>(); }
  ImageHolder& inputVideo(ImageHolder& result, Render::VideoRenderContext& context) override {
    const auto w = static_cast<uint32_t>(width.getValue(context));
    const auto h = static_cast<uint32_t>(height.getValue(context));
    const Rgba c = {static_cast<float>(red.getValue(context)), static_cast<float>(green.getValue(context)),
                    static_cast<float>(blue.getValue(context)), static_cast<float>(alpha.getValue(context))};
    const bool ramp = pattern.getValue(context) != 0;
    result = gpuImage(w, h, [&](uint32_t x, uint32_t) {
      Rgba straight = c;
      if (ramp) straight[0] = (x + 0.5f) / w;
      return Rgba{straight[0] * c[3], straight[1] * c[3], straight[2] * c[3], c[3]};
    });
    return result;
  }
  // Sets the straight colour and size.
  void set(uint32_t w, uint32_t h, const Rgba& color) {
    width.setValueAt(w, 0);
    height.setValueAt(h, 0);
    red.setValueAt(color[0], 0);
    green.setValueAt(color[1], 0);
    blue.setValueAt(color[2], 0);
    alpha.setValueAt(color[3], 0);
  }

  Effect::EffectItemNumber width{items, L"幅", 64, 1, 4000, 1};
  Effect::EffectItemNumber height{items, L"高さ", 36, 1, 4000, 1};
  Effect::EffectItemNumber red{items, L"R", 1, 0, 1, 0.001};
  Effect::EffectItemNumber green{items, L"G", 1, 0, 1, 0.001};
  Effect::EffectItemNumber blue{items, L"B", 1, 0, 1, 0.001};
  Effect::EffectItemNumber alpha{items, L"A", 1, 0, 1, 0.001};
  Effect::EffectItemNumber pattern{items, L"模様", 0, 0, 1, 1};
};

// The GPU, the built-in catalogue with the test source, and a 64 x 36 scene at 30 frames per second.
class ObjectRenderTest : public MediaGpuTest {
 protected:
  void SetUp() override {
    MediaGpuTest::SetUp();
    registry->registerEffect<TestImageSource>();
    scene = std::make_shared<Edit::Scene>(0, 0);
    scene->videoWidth = 64;
    scene->videoHeight = 36;
  }
  void TearDown() override {
    scene.reset();
    MediaGpuTest::TearDown();
  }

  // An object from frame 0 to 100 on the layer: the test source, then the named effects in order (the output
  // second).
  std::shared_ptr<Edit::Object> object(std::initializer_list<const wchar_t*> effects, int32_t layer = 0) {
    auto o = std::make_shared<Edit::Object>(0, 100, layer);
    o->effects.push_back(registry->createEffect(TestImageSource::kName));
    for (const wchar_t* name : effects) o->effects.push_back(registry->createEffect(name));
    return o;
  }
  template <class T>
  static T& effect(const std::shared_ptr<Edit::Object>& o, size_t index) {
    return dynamic_cast<T&>(*o->effects.at(index));
  }
  static TestImageSource& source(const std::shared_ptr<Edit::Object>& o) { return effect<TestImageSource>(o, 0); }
  // A registered effect class's new instance as T.
  template <class T>
  std::shared_ptr<T> make(const wchar_t* name) {
    auto effect = std::dynamic_pointer_cast<T>(registry->createEffect(name));
    EXPECT_TRUE(effect) << "not registered";
    return effect;
  }

  // A context of the object at a frame drawing into the render buffer.
  Render::VideoRenderContext contextOf(const std::shared_ptr<Edit::Object>& o, Media::RenderBuffer& frame,
                                       int32_t frameNumber = 0) {
    Render::VideoRenderContext context;
    context.setSceneFrame(scene, frameNumber);
    context.setObject(o);
    context.objectList = std::make_shared<Render::RenderContext::ObjectList>(1, o);
    context.renderBuffer = &frame;
    return context;
  }
  // Runs the object's source, filters and output into the frame (and its anchors when a list is given).
  void draw(const std::shared_ptr<Edit::Object>& o, Media::RenderBuffer& frame, Anchor::AnchorList* anchors = nullptr,
            int32_t frameNumber = 0) {
    Render::VideoRenderContext context = contextOf(o, frame, frameNumber);
    context.anchorList = anchors;
    context.renderObject();
  }

  BuiltInCatalogue catalogue;
  System::ServiceRef<Setting::SettingService> settings;
  System::ServiceRef<Effect::EffectService> registry;
  std::shared_ptr<Edit::Scene> scene;
};

}  // namespace kvtest
