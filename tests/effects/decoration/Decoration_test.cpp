#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "effects/FilterRunSupport.h"
#include "effects/decoration/BevelFilter.h"
#include "effects/decoration/BorderFilter.h"
#include "effects/decoration/DropShadowFilter.h"

namespace {

using kvtest::Rgba;
using Holder = Effect::EffectBase::ImageHolder;

// Half-float pictures within 2e-3; two steps where the working format is 8-bit.
float tolerance() { return kvtest::pictureTolerance(2e-3f); }

using kvtest::smooth;
Rgba over(const Rgba& top, const Rgba& bottom) {
  Rgba r;
  for (int k = 0; k < 4; ++k) r[k] = top[k] + bottom[k] * (1 - top[3]);
  return r;
}

// A shape with soft and transparent parts: an opaque block with a half-transparent column and a hole.
Rgba shapeAt(uint32_t x, uint32_t y) {
  if (x == 2 && y == 2) return {0, 0, 0, 0};
  if (x == 0) return {0.25f, 0.1f, 0.05f, 0.5f};
  return {0.6f, 0.3f, 0.2f, 1};
}

class Decoration : public kvtest::FilterRunTest {};

// The border against its arithmetic: the weighted alpha of the disc around each pixel, shaped up to the limit,
// in the border colour, with the object over it.
TEST_F(Decoration, BordersFollowTheWeightedAlpha) {
  auto border = make<Effect::BorderFilter>(L"縁取り");
  border->color.setColor(51, 102, 255);
  const uint32_t w = 6, h = 5;
  for (int blur : {0, 50}) {
    for (int s : {1, 3}) {
      SCOPED_TRACE(testing::Message() << s << " " << blur);
      border->size.setValueAt(s, 0);
      border->blur.setValueAt(blur, 0);
      Holder out = run(*border, kvtest::gpuImage(w, h, shapeAt));
      ASSERT_EQ(out->width, w + 2 * s);
      ASSERT_EQ(out->height, h + 2 * s);
      const float edge = s * blur / 100.0f + 1, limit = edge * edge;
      const auto source = [&](int x, int y) {
        return x < 0 || y < 0 || x >= int(w) || y >= int(h) ? Rgba{0, 0, 0, 0} : kvtest::quantize(shapeAt(x, y));
      };
      kvtest::expectPixels(*out, [&](uint32_t x, uint32_t y) {
        float sum = 0;
        for (int j = -s; j <= s; ++j) {
          for (int i = -s; i < s; ++i) {
            const float weight = 1 - std::min(1.0f, std::sqrt(float(i * i + j * j)) / s);
            sum += source(int(x) - s + i, int(y) - s + j)[3] * weight;
          }
        }
        const float a = smooth(sum / limit);
        return over(source(int(x) - s, int(y) - s), {0.2f * a, 0.4f * a, 1.0f * a, a});
      }, tolerance());
    }
  }
  border->size.setValueAt(0, 0);
  Holder image = kvtest::gpuImage(w, h, shapeAt);
  const Media::ResourceBuffer* original = image.get();
  EXPECT_EQ(run(*border, std::move(image)).get(), original);
}

// Sizes 40 and 41 meet where the direct path hands over to the reduced one: both borders reach as far.
TEST_F(Decoration, DirectAndReducedBordersAgree) {
  auto border = make<Effect::BorderFilter>(L"縁取り");
  border->blur.setValueAt(0, 0);
  const uint32_t w = 20, h = 12;
  for (int s : {40, 41}) {
    SCOPED_TRACE(s);
    border->size.setValueAt(s, 0);
    Holder out = run(*border, kvtest::gpuImage(w, h, {0, 0, 0, 1}));
    ASSERT_EQ(out->width, w + 2 * s);
    ASSERT_EQ(out->height, h + 2 * s);
    const auto pixels = kvtest::readPixels(*out);
    const uint32_t row = s + h / 2, column = s + w / 2;
    for (int d = 1; d <= 33; d += 4) {
      EXPECT_NEAR(pixels.at(s - d, row)[3], 1.0f, tolerance()) << d;
      EXPECT_NEAR(pixels.at(s + w - 1 + d, row)[3], 1.0f, tolerance()) << d;
      EXPECT_NEAR(pixels.at(column, s - d)[3], 1.0f, tolerance()) << d;
      EXPECT_NEAR(pixels.at(column, s + h - 1 + d)[3], 1.0f, tolerance()) << d;
      EXPECT_NEAR(pixels.at(s - d, row)[2], 1.0f, tolerance()) << "white border";
    }
    // The object stays black in the middle; the corners beyond the disc are clear.
    EXPECT_NEAR(pixels.at(column, row)[0], 0.0f, tolerance());
    EXPECT_NEAR(pixels.at(0, 0)[3], 0.0f, tolerance());
    for (int d = 44; d <= s; ++d) EXPECT_NEAR(pixels.at(s - d, row)[3], 0.0f, tolerance());
  }
}

// The bevel against its arithmetic; a width beyond half the smaller side is that half; transparent pixels stay.
TEST_F(Decoration, BevelsLightTheInnerEdge) {
  auto bevel = make<Effect::BevelFilter>(L"凸エッジ");
  const uint32_t w = 12, h = 8;
  struct Case {
    double width, height, angle;
    int e;  // the width used
  } cases[] = {{2, 1, 45, 2}, {3, 2.5, -120, 3}, {100, 1, 0, 4}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.width << " " << k.angle);
    bevel->width.setValueAt(k.width, 0);
    bevel->height.setValueAt(k.height, 0);
    bevel->angle.setValueAt(k.angle, 0);
    Holder out = run(*bevel, kvtest::gpuImage(w, h, shapeAt));
    const float t = static_cast<float>(k.angle) * 0.017453292f, sx = -std::sin(t), sy = std::cos(t);
    const float depth = static_cast<float>(k.height) * 0.5f / k.e;
    const auto alpha = [&](float px, float py) {
      const int x = static_cast<int>(std::floor(px)), y = static_cast<int>(std::floor(py));
      return x < 0 || y < 0 || x >= int(w) || y >= int(h) ? 0.0f : kvtest::quantize(shapeAt(x, y))[3];
    };
    kvtest::expectPixels(*out, [&](uint32_t x, uint32_t y) {
      const Rgba c = kvtest::quantize(shapeAt(x, y));
      if (c[3] < 0.001f) return c;
      float sum = 0;
      for (int i = 1; i <= k.e; ++i) {
        sum += alpha(x + 0.5f + sx * i, y + 0.5f + sy * i) - alpha(x + 0.5f - sx * i, y + 0.5f - sy * i);
      }
      Rgba r;
      for (int n = 0; n < 3; ++n) r[n] = std::clamp(c[n] / c[3] + sum * depth, 0.0f, 1.0f) * c[3];
      r[3] = c[3];
      return r;
    }, tolerance());
  }
  bevel->width.setValueAt(0, 0);
  Holder image = kvtest::gpuImage(w, h, shapeAt);
  const Media::ResourceBuffer* original = image.get();
  EXPECT_EQ(run(*bevel, std::move(image)).get(), original);
}

class DropShadows : public kvtest::FilterRunTest {
 protected:
  std::shared_ptr<Effect::DropShadowFilter> shadowOf(int x, int y) {
    auto shadow = make<Effect::DropShadowFilter>(L"ドロップシャドウ");
    shadow->x.setValueAt(x, 0);
    shadow->y.setValueAt(y, 0);
    shadow->spread.setValueAt(0, 0);
    shadow->density.setValueAt(50, 0);
    shadow->color.setColor(255, 0, 0);
    return shadow;
  }
  // The shadow of the shape at a pixel of the shape: half-dense red times its alpha.
  static Rgba shadowAt(int x, int y) {
    if (x < 0 || y < 0 || x >= 6 || y >= 5) return {0, 0, 0, 0};
    const float a = kvtest::quantize(shapeAt(x, y))[3] * 0.5f;
    return {a, 0, 0, a};
  }
  static Rgba objectAt(int x, int y) {
    if (x < 0 || y < 0 || x >= 6 || y >= 5) return {0, 0, 0, 0};
    return kvtest::quantize(shapeAt(x, y));
  }
};

// The shadow lies (X, Y) from the object and under it; the image grows on the shadow's side and the centre moves
// by half of that, so the object stays in place.
TEST_F(DropShadows, TheShadowLiesUnderTheObject) {
  struct Case {
    int dx, dy;
  } cases[] = {{0, 0}, {3, 2}, {-4, 1}, {2, -3}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.dx << " " << k.dy);
    auto shadow = shadowOf(k.dx, k.dy);
    Holder out = run(*shadow, kvtest::gpuImage(6, 5, shapeAt));
    ASSERT_EQ(out->width, 6u + std::abs(k.dx));
    ASSERT_EQ(out->height, 5u + std::abs(k.dy));
    EXPECT_FLOAT_EQ(context->transform.cx, -k.dx / 2.0f);
    EXPECT_FLOAT_EQ(context->transform.cy, -k.dy / 2.0f);
    const int ox = k.dx < 0 ? -k.dx : 0, oy = k.dy < 0 ? -k.dy : 0;  // where the object lies
    kvtest::expectPixels(*out, [&](uint32_t x, uint32_t y) {
      const int px = int(x) - ox, py = int(y) - oy;
      return over(objectAt(px, py), shadowAt(px - k.dx, py - k.dy));
    }, tolerance());
  }
}

// A spread shadow is the silhouette through the growing blur: the image is larger by the spread on every side and
// the object sits inside it, still (X, Y) from its shadow.
TEST_F(DropShadows, ASpreadShadowGrowsByTheSpread) {
  const int f = 2;
  const auto blurredImage = Effect::SharedBlurStage::get()->blur(
      kvtest::gpuImage(6, 5, [](uint32_t x, uint32_t y) { return shadowAt(x, y); }), f, 0.0f,
      Effect::SharedBlurStage::kGrow);
  ASSERT_EQ(blurredImage->width, 6u + 2 * f);
  const kvtest::Pixels blurred = kvtest::readPixels(*blurredImage);
  const auto spreadAt = [&](int x, int y) -> Rgba {
    if (x < 0 || y < 0 || x >= 6 + 2 * f || y >= 5 + 2 * f) return {0, 0, 0, 0};
    return blurred.at(x, y);
  };
  for (const auto& [dx, dy] : {std::pair{3, 1}, std::pair{-2, -4}}) {
    SCOPED_TRACE(testing::Message() << dx << " " << dy);
    auto shadow = shadowOf(dx, dy);
    shadow->spread.setValueAt(f, 0);
    Holder out = run(*shadow, kvtest::gpuImage(6, 5, shapeAt));
    ASSERT_EQ(out->width, 6u + 2 * f + std::abs(dx));
    ASSERT_EQ(out->height, 5u + 2 * f + std::abs(dy));
    EXPECT_FLOAT_EQ(context->transform.cx, -dx / 2.0f);
    const int sx = std::max(dx, 0), sy = std::max(dy, 0);            // the shadow's corner
    const int ox = std::max(-dx, 0) + f, oy = std::max(-dy, 0) + f;  // the object's corner
    kvtest::expectPixels(*out, [&](uint32_t x, uint32_t y) {
      return over(objectAt(int(x) - ox, int(y) - oy), spreadAt(int(x) - sx, int(y) - sy));
    }, tolerance());
  }
}

// As a separate drawing the shadow goes into the frame at the moved position and the image passes untouched.
TEST_F(DropShadows, ASeparateShadowIsDrawnIntoTheFrame) {
  auto shadow = shadowOf(5, 3);
  shadow->separate.value = true;
  Holder image = kvtest::gpuImage(6, 4, shapeAt);
  const Media::ResourceBuffer* original = image.get();
  Holder out = run(*shadow, std::move(image));
  EXPECT_EQ(out.get(), original);
  EXPECT_EQ(out->width, 6u);
  kvtest::expectPixels(*out, [](uint32_t x, uint32_t y) { return objectAt(x, y); }, tolerance());
  EXPECT_EQ(context->transform.x, 0.0f);
  EXPECT_EQ(context->drawn, 1);
  // The 6 x 4 shadow is centred on (32 + 5, 18 + 3): its top-left pixel is (34, 19).
  const auto frame = kvtest::readPixels(*this->frame);
  for (uint32_t y = 0; y < 4; ++y) {
    for (uint32_t x = 0; x < 6; ++x) EXPECT_TRUE(kvtest::nearTo(frame.at(34 + x, 19 + y), shadowAt(x, y), tolerance()));
  }
  EXPECT_NEAR(frame.at(33, 19)[3], 0.0f, tolerance());
}

}  // namespace
