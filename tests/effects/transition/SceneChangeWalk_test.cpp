#include <gtest/gtest.h>

#include "effects/EffectCatalogue.h"
#include "effects/transition/SceneChange.h"
#include "render/RenderTestSupport.h"

// The scene change in the walk: the before picture is the layers above it on the frame before it begins, the
// after picture what they show now.
namespace {

using kvtest::Rgba;
using namespace kvtest::render;

void registerWithBuiltIns(Effect::EffectService& registry) {
  Effect::EffectCatalogue::registerFirstEffects(registry);
  registry.registerEffect<ColorSource>();
  Effect::EffectCatalogue::registerLastEffects(registry);
}

class SceneChangeWalk : public RenderFixture {
 protected:
  SceneChangeWalk() : RenderFixture(&registerWithBuiltIns) {}

  void fill(int32_t layer, int32_t start, int32_t end, const Rgba& color) {
    auto [object, source] = add<ColorSource>(names::kColor, layer, start, end);
    source->width = 64;
    source->height = 36;
    source->color = color;
  }
};

TEST_F(SceneChangeWalk, CrossFadesFromTheFrameBeforeItBegan) {
  fill(0, 0, 9, {1, 0, 0, 1});    // the before picture: red until frame 9
  fill(0, 10, 40, {0, 0, 1, 1});  // blue from frame 10
  add<Effect::SceneChange>(Effect::SceneChange::kName, 1, 10, 19);
  fill(2, 0, 40, {0, 0, 0, 0});  // a layer below takes no part
  struct Case {
    int32_t frame;
    float p;
  } cases[] = {{10, 0.1f}, {14, 0.5f}, {19, 1.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frame);
    EXPECT_TRUE(kvtest::near(render(c.frame).at(32, 18), {1 - c.p, 0, c.p, 1}));
  }
  EXPECT_TRUE(kvtest::near(render(25).at(32, 18), {0, 0, 1, 1}));
}

// Without a before picture the frame keeps the after picture and the reason is logged.
TEST_F(SceneChangeWalk, WithoutABeforePictureTheAfterPictureStays) {
  fill(0, 0, 40, {0, 0, 1, 1});
  auto [object, change] = add<Effect::SceneChange>(Effect::SceneChange::kName, 1, 10, 19);
  auto frame = kvtest::frameOf(64, 36, {0, 0, 1, 1});
  Render::VideoRenderContext context;
  context.setSceneFrame(edit_->currentScene, 12);
  context.setObject(object);
  context.renderBuffer = frame.get();
  change->controlVideo(context);
  EXPECT_TRUE(log.contains("WARN", "Effect::SceneChange::controlVideo", "no before frame buffer"));
  context.preInputBuffer = std::make_shared<Render::PreInputBuffer>();
  change->controlVideo(context);
  EXPECT_TRUE(log.contains("WARN", "Effect::SceneChange::controlVideo", "invalid before frame buffer"));
  EXPECT_TRUE(kvtest::near(kvtest::readPixels(*frame).at(32, 18), {0, 0, 1, 1}));
}

}  // namespace
