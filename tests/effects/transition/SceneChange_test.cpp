#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "effects/RenderTestSupport.h"
#include "effects/transition/SceneChange.h"
#include "media/gpu/RenderBuffer.h"
#include "media/resource/ResourceService.h"
#include "system/AlignedBuffer.h"

// The thirteen built-in transitions and the wipes, drawn from a red before picture into a frame holding a blue
// after picture, checked at progress 0, one half and 1 against their arithmetic.
namespace {

using kvtest::Rgba;
using Effect::SceneChange;

constexpr Rgba kRed = {1, 0, 0, 1};
constexpr Rgba kBlue = {0, 0, 1, 1};
constexpr Rgba kNone = {0, 0, 0, 0};
constexpr uint32_t kWidth = 64, kHeight = 36;

class SceneChangeTransitions : public kvtest::ObjectRenderTest {
 protected:
  void SetUp() override {
    ObjectRenderTest::SetUp();
    effect = std::dynamic_pointer_cast<SceneChange>(registry->createEffect(SceneChange::kName));
    ASSERT_TRUE(effect);
    object = std::make_shared<Edit::Object>(0, 9, 1);
    object->effects.push_back(effect);
  }

  // The frame after one transition at a progress; the before picture is red, the after picture blue.
  kvtest::Pixels run(int32_t kind, float progress, const std::function<void(SceneChange&)>& set = {}) {
    if (set) set(*effect);
    auto frame = kvtest::frameOf(kWidth, kHeight, kBlue);
    auto before = kvtest::gpuImage(kWidth, kHeight, kRed);
    Render::VideoRenderContext context = contextOf(object, *frame);
    SceneChange::SceneChangeParams params;
    params.effect = effect.get();
    params.shaders = effect->common();
    params.before = before.get();
    params.target = frame.get();
    params.progress = progress;
    params.angle = static_cast<int32_t>(effect->angle.valueAt(0));
    params.divisions = static_cast<int32_t>(effect->divisions.valueAt(0));
    params.blur = static_cast<int32_t>(effect->blur.valueAt(0));
    params.vertical = effect->vertical.value;
    params.invert = effect->invert.value;
    params.keepAspect = effect->keepAspect.value;
    params.context = &context;
    effect->transition(params, kind);
    return kvtest::readPixels(*frame);
  }

  std::shared_ptr<SceneChange> effect;
  std::shared_ptr<Edit::Object> object;
};

::testing::AssertionResult near(const Rgba& got, const Rgba& expected) {
  for (int k = 0; k < 4; ++k) {
    if (!(std::fabs(got[k] - expected[k]) <= kvtest::pictureTolerance(2e-3f))) {
      return ::testing::AssertionFailure() << "got (" << got[0] << ", " << got[1] << ", " << got[2] << ", " << got[3]
                                           << "), expected (" << expected[0] << ", " << expected[1] << ", "
                                           << expected[2] << ", " << expected[3] << ")";
    }
  }
  return ::testing::AssertionSuccess();
}

// Each transition at 0, 1/2 and 1: a few pixels whose colour the arithmetic fixes.
TEST_F(SceneChangeTransitions, BuiltInTransitionsFollowTheirArithmetic) {
  struct Probe {
    uint32_t x, y;
    Rgba color;
  };
  struct Case {
    int32_t kind;
    float progress;
    std::vector<Probe> probes;
  } cases[] = {
      // クロスフェード: before x (1 - p) + after x p.
      {0, 0.0f, {{5, 5, kRed}}},
      {0, 0.5f, {{5, 5, {0.5f, 0, 0.5f, 1}}}},
      {0, 1.0f, {{5, 5, kBlue}}},
      // 暗転 and ホワイトアウト: through black or white at one half.
      {1, 0.0f, {{5, 5, kRed}}},
      {1, 0.5f, {{5, 5, {0, 0, 0, 1}}, {60, 30, {0, 0, 0, 1}}}},
      {1, 0.25f, {{5, 5, {0.5f, 0, 0, 1}}}},
      {1, 0.75f, {{5, 5, {0, 0, 0.5f, 1}}}},
      {1, 1.0f, {{5, 5, kBlue}}},
      {2, 0.5f, {{5, 5, {1, 1, 1, 1}}}},
      {2, 1.0f, {{5, 5, kBlue}}},
      // スライス, 5 bands of rows: at one half even bands move left by 32, odd ones right.
      {3, 0.0f, {{10, 0, kRed}, {40, 8, kRed}}},
      {3, 0.5f, {{10, 0, kBlue}, {40, 0, kRed}, {10, 8, kRed}, {40, 8, kBlue}}},
      {3, 1.0f, {{10, 0, kBlue}, {40, 8, kBlue}}},
      // スライド at 0 degrees leaves along -x by the width.
      {5, 0.0f, {{10, 5, kRed}, {50, 5, kRed}}},
      {5, 0.5f, {{10, 5, kRed}, {31, 5, kRed}, {32, 5, kBlue}, {50, 5, kBlue}}},
      {5, 1.0f, {{10, 5, kBlue}}},
      // 押し出し: the after picture pushes the before picture out to the left.
      {6, 0.0f, {{10, 5, kRed}, {60, 5, kRed}}},
      {6, 0.5f, {{10, 5, kRed}, {31, 5, kRed}, {32, 5, kBlue}, {60, 5, kBlue}}},
      {6, 1.0f, {{10, 5, kBlue}, {60, 5, kBlue}}},
      // スワップ: at one half both stand 512 deep (two thirds size), 21.12 to each side, the after picture in front.
      {7, 0.0f, {{1, 1, kRed}, {62, 34, kRed}}},
      {7, 0.5f, {{10, 18, kRed}, {32, 18, kBlue}, {60, 18, kBlue}, {32, 2, kNone}}},
      {7, 1.0f, {{1, 1, kBlue}, {62, 34, kBlue}}},
      // 縮小回転: at one half a third of the size, turned half round, alpha 3/4 over the after picture.
      {8, 0.0f, {{1, 1, kRed}}},
      {8, 0.5f, {{32, 18, {0.75f, 0, 0.25f, 1}}, {2, 2, kBlue}}},
      {8, 1.0f, {{32, 18, kBlue}}},
      // 回転: edge-on at one half, nothing drawn away from the middle column.
      {9, 0.0f, {{5, 5, kRed}}},
      {9, 0.5f, {{5, 18, kNone}, {58, 18, kNone}}},
      {9, 1.0f, {{5, 5, kBlue}, {60, 30, kBlue}}},
      // キューブ回転: at one half the edge of the cube faces the viewer, before on the left, after on the right.
      {10, 0.0f, {{10, 18, kRed}, {60, 18, kRed}}},
      {10, 0.5f, {{10, 18, kRed}, {54, 18, kBlue}}},
      {10, 1.0f, {{4, 18, kBlue}, {60, 18, kBlue}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " at " << c.progress);
    const kvtest::Pixels pixels = run(c.kind, c.progress);
    for (const Probe& probe : c.probes) {
      EXPECT_TRUE(near(pixels.at(probe.x, probe.y), probe.color)) << "pixel " << probe.x << ", " << probe.y;
    }
  }
}

// Inverted and vertical forms move the other way or along y.
TEST_F(SceneChangeTransitions, InvertedAndVerticalFormsTurnTheMovement) {
  // スライド inverted: the after picture comes in, its offset falling from the width to 0.
  auto pixels = run(5, 0.25f, [](SceneChange& e) { e.invert.value = true; });
  EXPECT_TRUE(near(pixels.at(10, 5), kBlue));  // after's left part arrived: 48 of 64 columns
  EXPECT_TRUE(near(pixels.at(50, 5), kRed));
  // スライド at 90 degrees: along y by the height.
  pixels = run(5, 0.5f, [](SceneChange& e) {
    e.invert.value = false;
    e.angle.setValueAt(90, 0);
  });
  EXPECT_TRUE(near(pixels.at(5, 17), kRed));
  EXPECT_TRUE(near(pixels.at(5, 18), kBlue));
  // 押し出し vertical: the after picture comes in from above.
  pixels = run(6, 0.5f, [](SceneChange& e) { e.vertical.value = true; });
  EXPECT_TRUE(near(pixels.at(5, 5), kBlue));
  EXPECT_TRUE(near(pixels.at(5, 30), kRed));
}

// ランダムライン: each row band keeps the before picture until the random value of its cell falls below p.
TEST_F(SceneChangeTransitions, RandomLinesFollowTheRandomTexture) {
  System::AlignedBuffer values;
  Resource::ResourceService::makePermutationNoise(values);
  const float* random = values.as<float>();
  const uint32_t bands = 5;  // "分割数" 5, below half the height
  for (float p : {0.0f, 0.5f, 1.0f}) {
    SCOPED_TRACE(p);
    const kvtest::Pixels pixels = run(4, p);
    for (uint32_t y = 0; y < kHeight; y += 3) {
      const uint32_t cell = y * bands / kHeight;
      const Rgba expected = random[cell] < p ? kBlue : kRed;
      EXPECT_TRUE(near(pixels.at(7, y), expected)) << "row " << y;
      EXPECT_TRUE(near(pixels.at(57, y), expected)) << "row " << y;
    }
  }
}

// "分割数" beyond half the height gives one band per two rows at most; slices need at least one band.
TEST_F(SceneChangeTransitions, SliceBandsAreLimitedToHalfTheHeight) {
  const kvtest::Pixels pixels = run(3, 0.5f, [](SceneChange& e) { e.divisions.setValueAt(1000, 0); });
  // 18 bands of two rows: rows 0-1 move left, rows 2-3 right.
  EXPECT_TRUE(near(pixels.at(10, 1), kBlue));
  EXPECT_TRUE(near(pixels.at(10, 2), kRed));
  EXPECT_TRUE(near(pixels.at(40, 3), kBlue));
}

// The blurs switch from the before to the after picture at one half, where they are strongest.
TEST_F(SceneChangeTransitions, BlurTransitionsSwitchPicturesAtTheMiddle) {
  for (const wchar_t* name : {L"放射ブラー", L"ぼかし"}) {
    if (!registry->createEffect(name)) GTEST_SKIP() << "the blur effects are not registered";
  }
  for (int32_t kind : {11, 12}) {
    SCOPED_TRACE(kind);
    EXPECT_TRUE(near(run(kind, 0.0f).at(32, 18), kRed));
    EXPECT_TRUE(near(run(kind, 0.4f).at(32, 18), kRed));
    EXPECT_TRUE(near(run(kind, 0.5f).at(32, 18), kBlue));
    EXPECT_TRUE(near(run(kind, 1.0f).at(32, 18), kBlue));
  }
}

// A wipe reveals the after picture through the transition image's mask; an index past the list leaves the
// after picture and says why.
TEST_F(SceneChangeTransitions, WipesMixThroughTheTransitionMask) {
  const int32_t first = static_cast<int32_t>(SceneChange::defines().size());  // "ワイプ(円)"
  effect->blur.setValueAt(0, 0);
  EXPECT_TRUE(near(run(first, 0.0f).at(32, 18), kRed));
  // Half way the circle has opened over the middle but not yet the corners.
  const kvtest::Pixels half = run(first, 0.5f);
  EXPECT_TRUE(near(half.at(32, 18), kBlue));
  EXPECT_TRUE(near(half.at(1, 1), kRed));
  EXPECT_TRUE(near(run(first, 1.0f).at(32, 18), kBlue));
  // Inverted, the after picture comes in from the edges and the before picture shrinks into the circle.
  const kvtest::Pixels inverted = run(first, 0.5f, [](SceneChange& e) { e.invert.value = true; });
  EXPECT_TRUE(near(inverted.at(32, 18), kRed));
  EXPECT_TRUE(near(inverted.at(1, 1), kBlue));
  EXPECT_TRUE(near(run(first, 1.0f).at(1, 1), kBlue));
  EXPECT_TRUE(near(run(first + 100000, 0.5f).at(32, 18), kBlue));
  EXPECT_TRUE(log.contains("WARN", "Effect::SceneChange::wipe", "no scene change mask"));
}

// "種類" lists the built-in transitions then the transition list; the chosen entry decides which items show.
TEST_F(SceneChangeTransitions, TheKindDecidesTheItemsShown) {
  const auto& list = *SceneChange::sceneChangeList();
  EXPECT_EQ(std::wstring(list.getText(0)), L"クロスフェード");
  EXPECT_EQ(std::wstring(list.getText(12)), L"ぼかし");
  ASSERT_FALSE(resources->transitions.transitions.empty());
  EXPECT_EQ(list.getText(13), resources->transitions.transitions.front().name);
  struct Case {
    int32_t kind;
    bool invert, angle, divisions, blur, keepAspect, vertical;
  } cases[] = {
      {0, false, false, false, false, false, false},  // クロスフェード
      {3, true, false, true, false, false, true},     // スライス 0x25
      {5, true, true, false, false, false, false},    // スライド 0x03
      {13, true, false, false, false, true, false},   // a transition image 0x11
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    effect->kindItem.value = c.kind;
    effect->updateItemVisible();
    EXPECT_EQ(effect->invert.hasControl, c.invert);
    EXPECT_EQ(effect->angle.hasControl, c.angle);
    EXPECT_EQ(effect->divisions.hasControl, c.divisions);
    EXPECT_EQ(effect->blur.hasControl, c.blur);
    EXPECT_EQ(effect->keepAspect.hasControl, c.keepAspect);
    EXPECT_EQ(effect->vertical.hasControl, c.vertical);
  }
}

// Progress runs from 1 / length on the first frame to 1 on the last.
TEST(SceneChangeProgress, RunsFromOneFrameToTheWhole) {
  auto object = std::make_shared<Edit::Object>(10, 19, 0);
  Render::VideoRenderContext context;
  context.object = object;
  for (auto [frame, expected] : {std::pair{10, 0.1f}, {14, 0.5f}, {19, 1.0f}, {25, 1.0f}, {3, 0.0f}}) {
    context.frame = frame;
    EXPECT_FLOAT_EQ(SceneChange::progressOf(context), expected) << frame;
  }
}

}  // namespace
