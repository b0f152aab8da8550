#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "effects/FilterRunSupport.h"
#include "effects/layout/FadeFilter.h"
#include "effects/layout/ImageLoop.h"
#include "effects/layout/ObjectDivide.h"
#include "effects/layout/QuakeFilter.h"
#include "effects/layout/TempDraw.h"
#include "effects/layout/WipeFilter.h"
#include "effects/output/VideoOutput.h"
#include "media/resource/TransitionList.h"

namespace {

using kvtest::Rgba;
using Holder = Effect::EffectBase::ImageHolder;

// Half-float pictures within 2e-3; two steps where the working format is 8-bit.
float tolerance() { return kvtest::pictureTolerance(2e-3f); }

Rgba patternAt(uint32_t x, uint32_t y) { return {x / 16.0f, y / 16.0f, 0.25f, 1}; }

class LayoutFilters : public kvtest::FilterRunTest {
 protected:
  // The frame an object draws into: a fresh 64 x 36 transparent frame.
  kvtest::Pixels render(const std::shared_ptr<Edit::Object>& o, int32_t frameNumber = 0) {
    auto target = kvtest::frameOf(64, 36, {0, 0, 0, 0});
    draw(o, *target, nullptr, frameNumber);
    return kvtest::readPixels(*target);
  }
  static void expectSame(const kvtest::Pixels& p, const kvtest::Pixels& q) {
    int failures = 0;
    for (uint32_t y = 0; y < 36 && failures < 5; ++y) {
      for (uint32_t x = 0; x < 64 && failures < 5; ++x) {
        if (!kvtest::nearTo(p.at(x, y), q.at(x, y), tolerance())) {
          ADD_FAILURE() << "pixel (" << x << ", " << y << ")";
          ++failures;
        }
      }
    }
  }
  // A 16 x 8 ramp object with the named effects after the standard output, placed off the centre.
  std::shared_ptr<Edit::Object> placed(std::initializer_list<const wchar_t*> effects) {
    auto o = object(effects);
    source(o).set(16, 8, {1, 0.5, 0.25, 1});
    source(o).pattern.setValueAt(1, 0);
    auto& output = effect<Effect::VideoOutput>(o, 1);
    output.x.setValueAt(5, 0);
    output.y.setValueAt(-3, 0);
    return o;
  }
};

// The fade factor: up during the first "イン" seconds, down during the last "アウト" seconds (an object of frames 0
// to 30 at 30 frames per second).
TEST_F(LayoutFilters, FadesRampTheAlpha) {
  auto fade = make<Effect::FadeFilter>(L"フェード");
  struct Case {
    double in, out;
    int32_t frame;
    float alpha;
  } cases[] = {
      {0.5, 0.5, 0, 0},         {0.5, 0.5, 6, 0.4f},  {0.5, 0.5, 15, 1},     {0.5, 0.5, 27, 0.2f},
      {0.5, 0.5, 30, 0},        {0, 0, 0, 1},         {0, 0, 30, 1},         {2, 0, 15, 0.25f},
      // Longer fades than the object: never fully opaque, the lower ramp wins.
      {2, 2, 15, 0.25f},        {2, 2, 20, 10 / 60.0f}, {0.5, 0, 30, 1},
  };
  for (const Case& k : cases) {
    fade->fadeIn.setValueAt(k.in, 0);
    fade->fadeOut.setValueAt(k.out, 0);
    Holder image = kvtest::gpuImage(2, 2, {1, 1, 1, 1});
    const Media::ResourceBuffer* original = image.get();
    EXPECT_EQ(run(*fade, std::move(image), k.frame).get(), original);
    EXPECT_NEAR(context->transform.alpha, k.alpha, 1e-6) << k.in << " " << k.out << " " << k.frame;
  }
}

// A straight wipe: during the fade-in the revealed part grows from the left; inverted, the other part shows; at
// full progress the image passes untouched.
TEST_F(LayoutFilters, WipesRevealThroughTheShape) {
  auto wipe = make<Effect::WipeFilter>(L"ワイプ");
  const auto& names = resources->transitions.names;
  wipe->shape.value = names.findValue(L"ワイプ(横)");
  wipe->blur.setValueAt(0, 0);
  Holder image = kvtest::gpuImage(32, 8, patternAt);
  const Media::ResourceBuffer* original = image.get();
  EXPECT_EQ(run(*wipe, std::move(image), 15).get(), original);

  for (bool inverted : {false, true}) {
    wipe->invertIn.value = inverted;
    Holder out = run(*wipe, kvtest::gpuImage(32, 8, patternAt), 6);  // fade-in at 0.4
    const auto pixels = kvtest::readPixels(*out);
    const Rgba none{0, 0, 0, 0};
    EXPECT_TRUE(kvtest::nearTo(pixels.at(4, 4), inverted ? none : patternAt(4, 4), tolerance())) << inverted;
    EXPECT_TRUE(kvtest::nearTo(pixels.at(28, 4), inverted ? patternAt(28, 4) : none, tolerance())) << inverted;
  }
  // During the fade-out the other check decides.
  wipe->invertIn.value = true;
  wipe->invertOut.value = false;
  const auto late = kvtest::readPixels(*run(*wipe, kvtest::gpuImage(32, 8, patternAt), 27));  // fade-out at 0.2
  EXPECT_TRUE(kvtest::nearTo(late.at(2, 4), patternAt(2, 4), tolerance()));
  EXPECT_TRUE(kvtest::nearTo(late.at(20, 4), {0, 0, 0, 0}, tolerance()));
  // A choice beyond the list passes the image.
  wipe->shape.value = 1000;
  image = kvtest::gpuImage(32, 8, patternAt);
  original = image.get();
  EXPECT_EQ(run(*wipe, std::move(image), 6).get(), original);
}

TEST_F(LayoutFilters, ShakesFollowTheSwing) {
  auto quake = make<Effect::QuakeFilter>(L"振動");
  quake->x.setValueAt(10, 0);
  quake->y.setValueAt(-6, 0);
  quake->z.setValueAt(4, 0);
  quake->randomStrength.value = false;
  // Period 4: angle (frame / 4 fraction) x pi, plus pi on odd half-swings.
  quake->period.setValueAt(4, 0);
  for (int32_t f = 0; f < 12; ++f) {
    const double position = f / 4.0, whole = std::floor(position);
    const double s = std::sin((position - whole) * 3.14159265358979 + (static_cast<int>(whole) % 2 ? 3.14159265358979 : 0));
    const auto shake = quake->shakeAt(contextAt(f));
    EXPECT_NEAR(shake.x, 10 * s, 1e-9) << f;
    EXPECT_NEAR(shake.y, -6 * s, 1e-9) << f;
    EXPECT_NEAR(shake.z, 4 * s, 1e-9) << f;
  }
  // Period 1 swings from one side to the other every frame.
  quake->period.setValueAt(1, 0);
  for (int32_t f = 0; f < 4; ++f) EXPECT_NEAR(quake->shakeAt(contextAt(f)).x, f % 2 ? -10 : 10, 1e-9) << f;

  // With random strength the amounts stay within the swing, repeat for the same frame and vary between swings.
  quake->randomStrength.value = true;
  quake->period.setValueAt(2, 0);
  auto other = make<Effect::QuakeFilter>(L"振動");
  for (size_t i = 0; i < quake->items.size(); ++i) other->items[i]->copyValue(*quake->items[i]);
  std::vector<double> amounts;
  for (int32_t f = 1; f < 20; f += 2) {
    const auto a = quake->shakeAt(contextAt(f));
    const auto b = other->shakeAt(contextAt(f));
    EXPECT_EQ(a.x, b.x);
    EXPECT_EQ(a.y, b.y);
    EXPECT_LE(std::fabs(a.x), 10.0);
    EXPECT_LE(std::fabs(a.y), 6.0);
    amounts.push_back(std::fabs(a.x));
  }
  std::sort(amounts.begin(), amounts.end());
  EXPECT_GT(amounts.back() - amounts.front(), 1.0);
  // The filter adds the shake to the position and hands the image on.
  Holder image = kvtest::gpuImage(2, 2, {1, 1, 1, 1});
  const auto expected = quake->shakeAt(contextAt(3));
  run(*quake, std::move(image), 3);
  EXPECT_FLOAT_EQ(context->transform.x, static_cast<float>(expected.x));
  EXPECT_FLOAT_EQ(context->transform.z, static_cast<float>(expected.z));

  // The complex shake adds finer terms: it differs from the plain one.
  quake->period.setValueAt(8, 0);
  const auto plain = quake->shakeAt(contextAt(5));
  quake->complex.value = true;
  EXPECT_NE(quake->shakeAt(contextAt(5)).x, plain.x);
}

// Drawn off-screen and then output, the object looks as it did without; a second off-screen drawing does nothing.
TEST_F(LayoutFilters, OffScreenDrawingKeepsThePicture) {
  const auto plain = render(placed({L"標準描画"}));
  const auto once = render(placed({L"標準描画", L"オフスクリーン描画"}));
  expectSame(plain, once);
  expectSame(plain, render(placed({L"標準描画", L"オフスクリーン描画", L"オフスクリーン描画"})));

  auto temp = make<Effect::TempDraw>(L"オフスクリーン描画");
  Holder out = run(*temp, kvtest::gpuImage(16, 8, patternAt));
  ASSERT_TRUE(out);
  EXPECT_EQ(out->width, 64u);
  EXPECT_EQ(out->height, 36u);
  EXPECT_EQ(context->plainDrawing, 1);
  const Media::ResourceBuffer* drawn = out.get();
  Holder result;
  EXPECT_EQ(temp->filterVideo(result, *context, std::move(out)).get(), drawn);
}

// Divided 1 x 1 or 2 x 3, the object looks as it did; the filter itself hands on no image and numbers the pieces.
TEST_F(LayoutFilters, DividedObjectsDrawPieceByPiece) {
  const auto whole = render(placed({L"標準描画"}));
  for (int n : {1, 2}) {
    auto o = placed({L"標準描画", L"オブジェクト分割"});
    auto& divide = effect<Effect::ObjectDivide>(o, 2);
    divide.across.setValueAt(n, 0);
    divide.down.setValueAt(n == 1 ? 1 : 3, 0);
    expectSame(whole, render(o));
  }
  auto divide = make<Effect::ObjectDivide>(L"オブジェクト分割");
  divide->across.setValueAt(2, 0);
  divide->down.setValueAt(3, 0);
  Render::VideoRenderContext& c = contextAt(0);
  c.objectIndex = 1;
  c.objectCount = 2;
  Holder result;
  EXPECT_FALSE(divide->filterVideo(result, c, kvtest::gpuImage(16, 8, patternAt)));
  EXPECT_EQ(c.objectCount, 12);
  EXPECT_EQ(c.objectIndex, 12);  // 1 x 6, then one per piece
  EXPECT_EQ(c.severalPieces, 1);
  EXPECT_EQ(c.drawn, 1);
}

TEST_F(LayoutFilters, ImageLoopRepeatsTheImage) {
  auto loop = make<Effect::ImageLoop>(L"画像ループ");
  Holder same = run(*loop, kvtest::gpuImage(8, 4, patternAt));
  ASSERT_EQ(same->width, 8u);
  kvtest::expectPixels(*same, patternAt, tolerance());

  loop->across.setValueAt(3, 0);
  loop->down.setValueAt(2, 0);
  loop->offsetX.setValueAt(0.25, 0);
  loop->offsetY.setValueAt(-0.5, 0);
  Holder tiled = run(*loop, kvtest::gpuImage(8, 4, patternAt));
  ASSERT_EQ(tiled->width, 24u);
  ASSERT_EQ(tiled->height, 8u);
  kvtest::expectPixels(*tiled, [](uint32_t x, uint32_t y) { return patternAt((x + 2) % 8, (y + 2) % 4); },
                       tolerance());
}

// As separate objects the tiles are drawn one by one where the tiled image would lie.
TEST_F(LayoutFilters, ImageLoopTilesAsObjects) {
  auto together = placed({L"標準描画", L"画像ループ"});
  auto apart = placed({L"標準描画", L"画像ループ"});
  for (auto* o : {&together, &apart}) {
    auto& loop = effect<Effect::ImageLoop>(*o, 2);
    loop.across.setValueAt(3, 0);
    loop.down.setValueAt(2, 0);
    loop.offsetX.setValueAt(0.5, 0);
  }
  effect<Effect::ImageLoop>(apart, 2).separate.value = true;
  expectSame(render(together), render(apart));

  auto loop = make<Effect::ImageLoop>(L"画像ループ");
  loop->across.setValueAt(2, 0);
  loop->down.setValueAt(2, 0);
  loop->separate.value = true;
  Render::VideoRenderContext& c = contextAt(0);
  Holder result;
  EXPECT_FALSE(loop->filterVideo(result, c, kvtest::gpuImage(8, 4, patternAt)));
  EXPECT_EQ(c.objectCount, 4);
  EXPECT_EQ(c.objectIndex, 4);
}

}  // namespace
