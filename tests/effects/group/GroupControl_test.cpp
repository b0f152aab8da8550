#include <gtest/gtest.h>

#include "effects/EffectCatalogue.h"
#include "effects/EffectsTestSupport.h"
#include "effects/group/GroupAudioControl.h"
#include "effects/group/GroupControl.h"
#include "effects/output/VideoOutput.h"
#include "render/RenderTestSupport.h"

// Group controls through the renderer's walks: the transform of a range of picture objects, nested groups, and
// the gains of a range of sound objects.
namespace {

using kvtest::Rgba;
using namespace kvtest::render;

void registerWithBuiltIns(Effect::EffectService& registry) {
  Effect::EffectCatalogue::registerFirstEffects(registry);
  registry.registerEffect<ColorSource>();
  registry.registerEffect<SoundSource>();
  Effect::EffectCatalogue::registerLastEffects(registry);
}

class GroupWalk : public RenderFixture {
 protected:
  GroupWalk() : RenderFixture(&registerWithBuiltIns) {}

  Effect::GroupControl& group(int32_t layer) {
    return *add<Effect::GroupControl>(Effect::GroupControl::kName, layer, 0, 30).second;
  }
  // A 16 x 8 red rectangle placed by the standard output.
  Effect::VideoOutput& rectangle(int32_t layer, float x, float y, const Rgba& color = {1, 0, 0, 1}) {
    auto [object, source] = add<ColorSource>(names::kColor, layer, 0, 30);
    source->color = color;
    auto& output = effectAt<Effect::VideoOutput>(object, 1);
    output.x.setValueAt(x, 0);
    output.y.setValueAt(y, 0);
    return output;
  }
};

bool isRed(const Rgba& c) { return c[0] > 0.99f && c[3] > 0.99f; }
bool isEmpty(const Rgba& c) { return c[3] < 0.01f; }

// Own transform first, then the group's: Rz, scale, move. A layer outside the range stays where it is.
TEST_F(GroupWalk, TheGroupTransformsItsRangeAsOneObject) {
  Effect::GroupControl& g = group(0);
  g.x.setValueAt(10, 0);
  g.zoom.setValueAt(200, 0);
  g.rotationZ.setValueAt(90, 0);
  g.range.value = 1;
  rectangle(1, 4, 0);
  rectangle(2, -20, 10, {0, 0, 1, 1});
  const kvtest::Pixels frame = render(0);
  // (x, y) -> (10 - 2y, 2x + 8): x from 2 to 18 and y from -8 to 24 around the frame centre (32, 18).
  EXPECT_TRUE(isRed(frame.at(42, 26)));
  EXPECT_TRUE(isRed(frame.at(35, 11)));
  EXPECT_TRUE(isRed(frame.at(48, 33)));
  EXPECT_TRUE(isEmpty(frame.at(32, 26)));
  EXPECT_TRUE(isEmpty(frame.at(42, 8)));
  EXPECT_TRUE(kvtest::near(frame.at(12, 28), {0, 0, 1, 1}));  // layer 2 lies outside the one-layer range
}

// A nested group turns its objects about its own origin first; the enclosing group then moves them.
TEST_F(GroupWalk, NestedGroupsCombineInnerFirst) {
  group(0).x.setValueAt(10, 0);
  group(1).rotationZ.setValueAt(90, 0);
  rectangle(2, 8, 0);
  const kvtest::Pixels frame = render(0);
  // Turned about the inner origin to (0, 8), moved to (10, 8): 8 wide and 16 high.
  EXPECT_TRUE(isRed(frame.at(42, 26)));
  EXPECT_TRUE(isRed(frame.at(39, 19)));
  EXPECT_TRUE(isEmpty(frame.at(42, 16)));
  EXPECT_TRUE(isEmpty(frame.at(36, 26)));
  EXPECT_TRUE(isEmpty(frame.at(50, 18)));  // not where the rectangle alone would be
}

// Scale 0 collapses the range to the group's position.
TEST_F(GroupWalk, ZeroScaleCollapsesTheRange) {
  group(0).zoom.setValueAt(0, 0);
  rectangle(1, 0, 0);
  const kvtest::Pixels frame = render(0);
  for (uint32_t y = 0; y < 36; y += 5) {
    for (uint32_t x = 0; x < 64; x += 5) EXPECT_TRUE(isEmpty(frame.at(x, y))) << x << ", " << y;
  }
}

// "音量" and "左右" scale the sound of the range; an enclosing group multiplies in.
TEST_F(GroupWalk, AudioGroupsScaleTheirRangesGains) {
  scene().audioRate = 48000;
  struct Case {
    const char* what;
    double outerVolume;  // 0: no enclosing group
    double volume, pan;
    float left, right;
  } cases[] = {
      {"defaults", 0, 100, 0, 1.0f, 1.0f},
      {"half volume, half right", 0, 50, 50, 0.25f, 0.5f},
      {"full left", 0, 100, -100, 1.0f, 0.0f},
      {"inside a doubling group", 200, 50, 50, 0.5f, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    scene().clear();
    int32_t layer = 0;
    if (c.outerVolume > 0) {
      add<Effect::GroupAudioControl>(Effect::GroupAudioControl::kName, layer++, 0, 30)
          .second->volume.setValueAt(c.outerVolume, 0);
    }
    auto* g = add<Effect::GroupAudioControl>(Effect::GroupAudioControl::kName, layer++, 0, 30).second;
    g->volume.setValueAt(c.volume, 0);
    g->pan.setValueAt(c.pan, 0);
    add<SoundSource>(names::kSound, layer, 0, 30);  // left 0.25, right -0.25
    const auto frame = renderAudio(3);
    ASSERT_EQ(frame->channels, 2);
    EXPECT_FLOAT_EQ(frame->getChannelData(0)[10], 0.25f * c.left);
    EXPECT_FLOAT_EQ(frame->getChannelData(1)[10], -0.25f * c.right);
  }
}

class GroupState : public kvtest::CatalogueTest {};

// A group is flat while it only moves in the picture plane; a nested group is flat when its enclosing one is too.
TEST_F(GroupState, FlatWhileOnlyMovingInThePlane) {
  struct Case {
    const char* what;
    std::function<void(Effect::GroupControl&)> set;
    bool flat;
  } cases[] = {
      {"defaults", [](Effect::GroupControl&) {}, true},
      {"moved in x and y", [](Effect::GroupControl& g) { g.x.setValueAt(5, 0), g.y.setValueAt(-7, 0); }, true},
      {"moved in z", [](Effect::GroupControl& g) { g.z.setValueAt(1, 0); }, false},
      {"scaled", [](Effect::GroupControl& g) { g.zoom.setValueAt(100.001, 0); }, false},
      {"turned about x", [](Effect::GroupControl& g) { g.rotationX.setValueAt(0.01, 0); }, false},
      {"turned about z", [](Effect::GroupControl& g) { g.rotationZ.setValueAt(10, 0); }, false},
  };
  auto outerObject = std::make_shared<Edit::Object>(0, 10, 0);
  auto outer = make<Effect::GroupControl>(Effect::GroupControl::kName);
  outerObject->effects.push_back(outer);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto object = std::make_shared<Edit::Object>(0, 10, 1);
    auto g = make<Effect::GroupControl>(Effect::GroupControl::kName);
    object->effects.push_back(g);
    c.set(*g);
    Render::VideoRenderContext context;
    context.scene = std::make_shared<Edit::Scene>(0, 0);
    context.setObject(object);
    g->controlVideo(context);
    EXPECT_EQ(g->flat != 0, c.flat);
    // Inside a flat group it keeps its own answer; inside one that is not, it is never flat.
    for (bool outerFlat : {true, false}) {
      outer->rotationY.setValueAt(outerFlat ? 0 : 30, 0);
      outer->controlVideo(context);
      context.groupControl = outerObject;
      g->controlVideo(context);
      EXPECT_EQ(g->flat != 0, c.flat && outerFlat);
      EXPECT_EQ(g->viewMatrix, outer->viewMatrix);  // every level uses the outermost view
      context.groupControl.reset();
    }
  }
}

// Without a camera the group's objects are seen by a default camera whose vanishing point is the group's place.
TEST_F(GroupState, TheGroupViewVanishesTowardsTheGroup) {
  const System::Matrix4 q = Effect::GroupControl::groupView(20, -6, 64, 36);
  const auto screen = [&](float x, float y, float z) {
    const System::Vector4 p = q.transformPoint(x, y, z);
    return std::pair{p.x / p.w * 32, -p.y / p.w * 18};
  };
  EXPECT_NEAR(screen(7, 3, 0).first, 7, 1e-4);  // the picture plane is drawn as it is
  EXPECT_NEAR(screen(7, 3, 0).second, 3, 1e-4);
  EXPECT_NEAR(screen(120, -6, 1024).first, 70, 1e-3);  // half way to the group's place at twice the distance
  EXPECT_NEAR(screen(20, 94, 1024).second, 44, 1e-3);
}

}  // namespace
