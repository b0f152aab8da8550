#include <gtest/gtest.h>

#include <cmath>

#include "effects/FilterTestSupport.h"
#include "effects/blur/BlurDirectionFilter.h"
#include "effects/blur/BlurFilter.h"
#include "effects/blur/BokehFilter.h"
#include "effects/blur/BorderBlurFilter.h"

namespace {

using kvtest::CpuImage;
using kvtest::Rgba;

class BlurFilters : public kvtest::FilterTest {
 protected:
  static CpuImage dot(uint32_t w, uint32_t h, uint32_t x0, uint32_t y0) {
    return CpuImage::from(w, h, [=](uint32_t x, uint32_t y) {
      return x == x0 && y == y0 ? Rgba{1, 1, 1, 1} : Rgba{0, 0, 0, 0};
    });
  }
};

// The lens kernel is the figure: a square spreads a pixel evenly over the (2R + 1)^2 window, a circle gives its
// corners less than its middle. The image grows by R unless the size is kept.
TEST_F(BlurFilters, LensBlurWeighsByTheFigure) {
  auto lens = make<Effect::BokehFilter>(L"レンズブラー");
  const CpuImage square = kvtest::download(*lens->lensBlur(dot(9, 7, 4, 3).upload(), 2, 2, true));
  ASSERT_EQ(square.width, 9u);
  for (uint32_t y = 0; y < 7; ++y) {
    for (uint32_t x = 0; x < 9; ++x) {
      const bool inside = x >= 2 && x <= 6 && y >= 1 && y <= 5;
      EXPECT_NEAR(square.at(x, y)[3], inside ? 1.0f / 25 : 0.0f, kvtest::pictureTolerance(1e-4f, 1)) << x << ", " << y;
    }
  }
  const CpuImage circle = kvtest::download(*lens->lensBlur(dot(9, 7, 4, 3).upload(), 1, 2, false));
  ASSERT_EQ(circle.width, 13u);
  EXPECT_GT(circle.at(6, 5)[3], 1.5f * circle.at(4, 3)[3]);  // the middle of the grown window, then its corner
  // From a side of 81 the kernel runs over an image reduced by 2: still a weighted mean, so a flat image stays
  // flat where the clamped sampler sees only it.
  const CpuImage flat(30, 20, {0.25f, 0.5f, 0.75f, 1});
  const CpuImage reduced = kvtest::download(*lens->lensBlur(flat.upload(), 2, 40, true));
  EXPECT_TRUE(kvtest::nearImage(reduced, flat, 2));
  EXPECT_EQ(lens->lensBlur(flat.upload(), 2, 40, false)->width, 110u);
}

// The effect emphasises highlights around the lens blur; with no strength the light passes still round-trip.
TEST_F(BlurFilters, LensBlurEffectRunsTheLightPassesAlways) {
  auto lens = make<Effect::BokehFilter>(L"レンズブラー");
  lens->range.setValueAt(0, 0);
  lens->light.setValueAt(0, 0);
  const CpuImage flat(6, 4, {0.25f, 0.5f, 0.75f, 1});
  EXPECT_TRUE(kvtest::nearImage(kvtest::download(*filter(*lens, flat.upload())), flat, 4));
}

TEST_F(BlurFilters, RadialBlurGrowsTowardsItsCornersAndKeepsTheContentInPlace) {
  auto radial = make<Effect::BlurFilter>(L"放射ブラー");
  const CpuImage ramp = CpuImage::from(20, 10, [](uint32_t x, uint32_t) { return Rgba{(x + 0.5f) / 20, 0, 0, 1}; });
  struct Case {
    float x;
    uint32_t width, height;
    float centreShift;
  } cases[] = {{0, 26, 12, 0}, {4, 26, 12, 1}};
  for (const Case& c : cases) {
    radial->x.setValueAt(c.x, 0);
    auto ctx = context();
    const CpuImage out = kvtest::download(*filter(*radial, ramp.upload(), ctx));
    EXPECT_EQ(out.width, c.width);
    EXPECT_EQ(out.height, c.height);
    EXPECT_FLOAT_EQ(ctx.transform.cx, c.centreShift);
    EXPECT_FLOAT_EQ(ctx.transform.cy, 0);
  }
  // A pixel is the mean of ten texels on the tenth of its way to the centre.
  radial->x.setValueAt(0, 0);
  radial->fixedSize.value = true;
  const CpuImage kept = kvtest::download(*filter(*radial, ramp.upload()));
  ASSERT_EQ(kept.width, 20u);
  const float px = 2.5f, py = 1.5f, dx = 10 - px, dy = 5 - py;
  float sum = 0;
  for (int k = 0; k < 10; ++k) sum += ramp.get(int(px + k * 0.02f * dx), int(py + k * 0.02f * dy))[0];
  EXPECT_NEAR(kept.at(2, 1)[0], sum / 10, 6e-3);
  // Nothing to blur: a copy.
  radial->range.setValueAt(0, 0);
  EXPECT_TRUE(kvtest::nearImage(kvtest::download(*filter(*radial, ramp.upload())), ramp));
}

// At 0 degrees the blur runs vertically and only the height grows; the taps weigh 1 - k^2 / N^2.
TEST_F(BlurFilters, DirectionBlurSpreadsAlongTheAngle) {
  auto direction = make<Effect::BlurDirectionFilter>(L"方向ブラー");
  direction->range.setValueAt(3, 0);
  direction->angle.setValueAt(0, 0);
  const CpuImage out = kvtest::download(*filter(*direction, dot(9, 9, 4, 4).upload()));
  ASSERT_EQ(out.width, 9u);
  ASSERT_EQ(out.height, 15u);
  float weights = 0;
  for (int k = 0; k < 5; ++k) weights += (k == 0 ? 1 : 2) * (1 - k * k / 25.0f);
  for (uint32_t y = 0; y < 15; ++y) {
    // Output row y is input y - 3; taps at trunc(y - 2.5 +- 0.6 k).
    float expected = 0;
    for (int k = 0; k < 5; ++k) {
      const float w = 1 - k * k / 25.0f;
      if (int(y - 2.5f + 0.6f * k) == 4) expected += w;
      if (k > 0 && int(y - 2.5f - 0.6f * k) == 4) expected += w;
    }
    EXPECT_NEAR(out.at(4, y)[3], expected / weights, kvtest::pictureTolerance(1e-3f, 1)) << y;
    EXPECT_EQ(out.at(3, y)[3], 0.0f);
  }
  direction->fixedSize.value = true;
  EXPECT_EQ(filter(*direction, dot(9, 9, 4, 4).upload())->height, 9u);
}

TEST_F(BlurFilters, BorderBlurFadesTheEdgesOrSoftensTheAlpha) {
  auto border = make<Effect::BorderBlurFilter>(L"境界ぼかし");
  border->range.setValueAt(4, 0);
  const CpuImage opaque(16, 12, {0.5f, 0.5f, 0.5f, 1});
  const CpuImage faded = kvtest::download(*filter(*border, opaque.upload()));
  const auto fade = [](float p, float size) {
    const float t = std::clamp(std::min(p, size - p) / 4, 0.0f, 1.0f);
    return 1 - t * t * (3 - 2 * t);
  };
  for (auto [x, y] : {std::pair{0u, 6u}, {1u, 1u}, {15u, 11u}, {8u, 6u}, {3u, 0u}}) {
    const float ux = fade(x + 0.5f, 16), uy = fade(y + 0.5f, 12);
    const float factor = std::max(0.0f, 1 - std::sqrt(ux * ux + uy * uy));
    EXPECT_TRUE(kvtest::near(faded.at(x, y), {0.5f * factor, 0.5f * factor, 0.5f * factor, factor})) << x << ", " << y;
  }
  // Range 0 leaves the image as it is; with the alpha boundary on, partly transparent pixels still keep only
  // 2a^2 - 1 of themselves.
  border->range.setValueAt(0, 0);
  EXPECT_TRUE(kvtest::nearImage(kvtest::download(*filter(*border, opaque.upload())), opaque));
  border->alphaBoundary.value = true;
  const float c = kvtest::quantize(0.4f), a = kvtest::quantize(0.8f), factor = 2 * a * a - 1;
  const CpuImage half = kvtest::download(*filter(*border, CpuImage(4, 4, {c, c, c, a}).upload()));
  EXPECT_TRUE(kvtest::near(half.at(1, 1), {c * factor, c * factor, c * factor, a * factor}));
  // Softened inwards: the alpha blurred over 2 pixels each way, where it falls to a half the result is gone.
  border->range.setValueAt(2, 0);
  const CpuImage soft = kvtest::download(*filter(*border, opaque.upload()));
  EXPECT_NEAR(soft.at(0, 6)[3], 0.2f, 2e-3);  // blurred alpha 3/5 -> 2 x 0.6 - 1
  EXPECT_NEAR(soft.at(1, 6)[3], 0.6f, 2e-3);  // 4/5
  EXPECT_NEAR(soft.at(5, 6)[3], 1.0f, 2e-3);
}

}  // namespace
