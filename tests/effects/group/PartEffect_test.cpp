#include <gtest/gtest.h>

#include <functional>

#include "effects/EffectCatalogue.h"
#include "effects/basic/BasicInvert.h"
#include "effects/group/PartEffect.h"
#include "effects/output/VideoOutput.h"
#include "render/RenderTestSupport.h"

// The part filter through the walk: the filters after it act on the picture composed so far, inside its mask,
// outside it when inverted, or everywhere for the background.
namespace {

using kvtest::Rgba;
using namespace kvtest::render;

void registerWithBuiltIns(Effect::EffectService& registry) {
  Effect::EffectCatalogue::registerFirstEffects(registry);
  registry.registerEffect<ColorSource>();
  Effect::EffectCatalogue::registerLastEffects(registry);
}

constexpr Rgba kBack = {0.2f, 0.4f, 0.6f, 1};
constexpr Rgba kNone = {0, 0, 0, 0};

class PartFilterWalk : public RenderFixture {
 protected:
  PartFilterWalk() : RenderFixture(&registerWithBuiltIns) {}

  void SetUp() override {
    RenderFixture::SetUp();
    auto [back, source] = add<ColorSource>(names::kColor, 0, 0, 30);
    source->width = 64;
    source->height = 36;
    source->color = kBack;
    auto [object, effect] = add<Effect::PartEffect>(Effect::PartEffect::kName, 1, 0, 30);
    part = effect;
    // The filter: transparency inverted, so an opaque picture becomes transparent where it applies.
    addFilter<Effect::BasicInvert>(object, Effect::BasicInvert::kName).transparency.value = true;
  }

  Effect::PartEffect* part = nullptr;
};

// A square of 20 at (10, 0): the picture turns transparent inside it only; inverted, outside it only.
TEST_F(PartFilterWalk, FiltersApplyInsideTheMaskOnly) {
  part->mask.setSelectIndex(2);  // "四角形"
  part->size.setValueAt(20, 0);
  part->x.setValueAt(10, 0);
  kvtest::Pixels frame = render(0);
  EXPECT_TRUE(kvtest::near(frame.at(42, 18), kNone));
  EXPECT_TRUE(kvtest::near(frame.at(34, 10), kNone));
  EXPECT_TRUE(kvtest::near(frame.at(20, 18), kBack));
  EXPECT_TRUE(kvtest::near(frame.at(42, 4), kBack));
  EXPECT_TRUE(kvtest::near(frame.at(56, 18), kBack));
  part->invert.value = true;
  frame = render(0);
  EXPECT_TRUE(kvtest::near(frame.at(42, 18), kBack));
  EXPECT_TRUE(kvtest::near(frame.at(20, 18), kNone));
}

// The mask turns about its centre: a square at 45 degrees reaches 14 pixels along the axes, not its corners.
TEST_F(PartFilterWalk, TheMaskTurnsAndKeepsLaterLayersOut) {
  part->mask.setSelectIndex(2);
  part->size.setValueAt(20, 0);
  part->rotation.setValueAt(45, 0);
  auto [later, source] = add<ColorSource>(names::kColor, 2, 0, 30);
  source->width = 4;
  source->height = 4;
  source->color = {1, 0, 0, 1};
  const kvtest::Pixels frame = render(0);
  EXPECT_TRUE(kvtest::near(frame.at(32 + 12, 18), kNone));
  EXPECT_TRUE(kvtest::near(frame.at(32 + 8, 18 + 8), kBack));
  EXPECT_TRUE(kvtest::near(frame.at(32, 18), {1, 0, 0, 1}));  // drawn after the part filter: untouched
}

// The background mask filters everywhere, and nowhere when inverted; a mask without area filters nowhere, and
// everywhere when inverted.
TEST_F(PartFilterWalk, BackgroundAndEmptyMasks) {
  struct Case {
    const char* what;
    std::function<void(Effect::PartEffect&)> set;
    Rgba centre, corner;
  } cases[] = {
      {"background", [](Effect::PartEffect& p) { p.mask.setSelectIndex(0); }, kNone, kNone},
      {"background inverted",
       [](Effect::PartEffect& p) {
         p.mask.setSelectIndex(0);
         p.invert.value = true;
       },
       kBack, kBack},
      {"size 0", [](Effect::PartEffect& p) { p.size.setValueAt(0, 0); }, kBack, kBack},
      {"size 0 inverted",
       [](Effect::PartEffect& p) {
         p.size.setValueAt(0, 0);
         p.invert.value = true;
       },
       kNone, kNone},
      {"aspect 100", [](Effect::PartEffect& p) { p.aspect.setValueAt(100, 0); }, kBack, kBack},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    part->mask.setSelectIndex(1);
    part->size.setValueAt(100, 0);
    part->aspect.setValueAt(0, 0);
    part->invert.value = false;
    c.set(*part);
    const kvtest::Pixels frame = render(0);
    EXPECT_TRUE(kvtest::near(frame.at(32, 18), c.centre));
    EXPECT_TRUE(kvtest::near(frame.at(1, 1), c.corner));
  }
}

// A positive aspect narrows the mask, a negative one flattens it.
TEST_F(PartFilterWalk, TheAspectNarrowsOrFlattensTheMask) {
  part->mask.setSelectIndex(2);
  part->size.setValueAt(20, 0);
  part->aspect.setValueAt(50, 0);  // 10 wide, 20 high
  kvtest::Pixels frame = render(0);
  EXPECT_TRUE(kvtest::near(frame.at(32 + 3, 18 + 8), kNone));
  EXPECT_TRUE(kvtest::near(frame.at(32 + 7, 18), kBack));
  part->aspect.setValueAt(-50, 0);  // 20 wide, 10 high
  frame = render(0);
  EXPECT_TRUE(kvtest::near(frame.at(32 + 8, 18 + 3), kNone));
  EXPECT_TRUE(kvtest::near(frame.at(32, 18 + 7), kBack));
}

}  // namespace
