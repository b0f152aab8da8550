#include <gtest/gtest.h>

#include <cmath>

#include "effects/FilterTestSupport.h"
#include "effects/blur/BlurFilter.h"
#include "effects/blur/BlurReference.h"
#include "effects/light/BloomFilter.h"
#include "effects/light/ColorShiftFilter.h"
#include "effects/light/DiffusionFilter.h"
#include "effects/light/FlashFilter.h"
#include "effects/light/GlowFilter.h"
#include "effects/light/LightFilter.h"

namespace {

using kvtest::CpuImage;
using kvtest::Rgba;

class LightEffects : public kvtest::FilterTest {};

// Light added (colour summed, alpha over) and the image added under the light (colour summed, alpha under).
Rgba lightAdded(const Rgba& light, const Rgba& target) {
  return {light[0] + target[0], light[1] + target[1], light[2] + target[2], light[3] + target[3] * (1 - light[3])};
}
Rgba imageUnderLight(const Rgba& image, const Rgba& canvas) {
  return {image[0] + canvas[0], image[1] + canvas[1], image[2] + canvas[2], image[3] * (1 - canvas[3]) + canvas[3]};
}
// The bright extraction: k = max(0, luma - threshold) x ratio, colour min(rgb k, ratio), alpha min(k, 1).
Rgba bright(const Rgba& c, float threshold, float ratio) {
  const float k = std::max(0.0f, 0.299f * c[0] + 0.587f * c[1] + 0.114f * c[2] - threshold) * ratio;
  return {std::min(c[0] * k, ratio), std::min(c[1] * k, ratio), std::min(c[2] * k, ratio), std::min(k, 1.0f)};
}

// "通常" with no spread adds the bright part twice onto a canvas of the image's size, then the image under it.
TEST_F(LightEffects, GlowWithoutSpreadAddsTheBrightPartTwice) {
  auto glow = make<Effect::GlowFilter>(L"グロー");
  glow->shape.value = 0;
  glow->spread.setValueAt(0, 0);
  glow->blurRadius.setValueAt(0, 0);
  glow->strength.setValueAt(10, 0);  // g = 0.1 x 32 x 4 = 12.8
  const Rgba colour = {0.9f, 0.85f, 0.8f, 1};
  const CpuImage out = kvtest::download(*filter(*glow, CpuImage(8, 6, colour).upload()));
  ASSERT_EQ(out.width, 8u);
  const Rgba light = bright(colour, 0.8f, 12.8f);
  const Rgba expected = imageUnderLight(colour, lightAdded(light, lightAdded(light, {0, 0, 0, 0})));
  EXPECT_TRUE(kvtest::near(out.at(3, 3), expected));
  // Light only: the canvas alone; a fixed size with a blur still grows by the blur.
  glow->lightOnly.value = true;
  glow->fixedSize.value = true;
  glow->blurRadius.setValueAt(1, 0);
  EXPECT_EQ(filter(*glow, CpuImage(8, 6, colour).upload())->width, 10u);
}

// A cross whose ratio is 0 draws only its first streak: a pixel spreads along the angle with the weights
// s^2 (3 - 2s), s = (N - k) / N, normalised over all 2N - 1 taps.
TEST_F(LightEffects, GlowStreakSpreadsAlongItsAngle) {
  auto glow = make<Effect::GlowFilter>(L"グロー");
  glow->shape.value = 1;
  glow->ratio.setValueAt(0, 0);
  glow->angle.setValueAt(0, 0);
  glow->spread.setValueAt(10, 0);
  glow->blurRadius.setValueAt(0, 0);
  glow->threshold.setValueAt(0, 0);
  glow->strength.setValueAt(100, 0);  // g = 32: the white pixel's light is opaque
  glow->lightOnly.value = true;
  glow->fixedSize.value = true;
  const CpuImage dot = CpuImage::from(25, 25, [](uint32_t x, uint32_t y) {
    return x == 12 && y == 12 ? Rgba{1, 1, 1, 1} : Rgba{0, 0, 0, 0};
  });
  const CpuImage out = kvtest::download(*filter(*glow, dot.upload()));
  const auto weight = [](int k) {
    const float s = (10 - k) / 10.0f;
    return s * s * (3 - 2 * s);
  };
  float total = weight(0);
  for (int k = 1; k < 10; ++k) total += 2 * weight(k);
  for (int k : {0, 1, 4, 9}) {
    EXPECT_NEAR(out.at(12, 12 + k)[3], weight(k) / total, kvtest::pictureTolerance(1e-3f, 1)) << k;
    EXPECT_NEAR(out.at(12, 12 - k)[3], weight(k) / total, kvtest::pictureTolerance(1e-3f, 1)) << k;
  }
  EXPECT_EQ(out.at(12, 23)[3], 0.0f);
  EXPECT_EQ(out.at(14, 12)[3], 0.0f);  // the second streak has length 0
}

// Four layers of light on the image: uniform light stays uniform inside, so the middle of the grown canvas is the
// image plus four times its bright part.
TEST_F(LightEffects, BloomAddsFourLayersOfLight) {
  auto bloom = make<Effect::BloomFilter>(L"発光");
  bloom->spread.setValueAt(10, 0);
  const Rgba colour = {0.9f, 0.9f, 0.9f, 1};
  const CpuImage out = kvtest::download(*filter(*bloom, CpuImage(64, 36, colour).upload()));
  ASSERT_EQ(out.width, 84u);
  ASSERT_EQ(out.height, 56u);
  const Rgba light = bright(colour, 0.8f, 1.25f);
  Rgba expected = colour;
  for (int i = 0; i < 4; ++i) expected = lightAdded(light, expected);
  EXPECT_TRUE(kvtest::near(out.at(42, 28), expected));
}

// The flash is the radial blur at 75 percent of the image; strength scales it; the image goes in front, behind,
// or nowhere.
TEST_F(LightEffects, FlashComposesTheRadialLightWithTheImage) {
  auto flash = make<Effect::FlashFilter>(L"閃光");
  auto radial = Effect::BlurFilter::prototype();
  const CpuImage image = CpuImage::from(16, 10, [](uint32_t x, uint32_t y) {
    return x > 5 && x < 10 && y > 3 && y < 7 ? Rgba{0.5f, 0.25f, 1, 1} : Rgba{0, 0, 0, 0};
  });
  float cx = 0, cy = 0;
  const CpuImage light = kvtest::download(*radial->radialBlur(*image.upload(), cx, cy, 75, 0, 0, false));
  const int ox = (16 - int(light.width)) / 2, oy = (10 - int(light.height)) / 2;
  flash->strength.setValueAt(50, 0);
  for (int32_t mode : {0, 1, 2}) {
    SCOPED_TRACE(mode);
    flash->composition.value = mode;
    const CpuImage out = kvtest::download(*filter(*flash, image.upload()));
    CpuImage expected = light;
    for (uint32_t y = 0; y < light.height; ++y) {
      for (uint32_t x = 0; x < light.width; ++x) {
        Rgba l = light.at(x, y);
        for (float& c : l) c *= 0.5f;
        const Rgba i = image.get(int(x) + ox, int(y) + oy);
        if (mode == 0) l = imageUnderLight(i, l);
        if (mode == 1) l = {i[0] + l[0] * (1 - i[3]), i[1] + l[1] * (1 - i[3]), i[2] + l[2] * (1 - i[3]), i[3] + l[3] * (1 - i[3])};
        expected.at(x, y) = l;
      }
    }
    EXPECT_TRUE(kvtest::nearImage(out, expected, 2));
  }
}

// With no spread the blurred copy is the image: max(image, image x alpha) x strength drawn over the image.
TEST_F(LightEffects, DiffusionWithoutSpreadDrawsTheImageOverItself) {
  auto diffusion = make<Effect::DiffusionFilter>(L"拡散光");
  diffusion->spread.setValueAt(0, 0);
  const Rgba c = {0.3f, 0.2f, 0.1f, 0.5f};
  const CpuImage out = kvtest::download(*filter(*diffusion, CpuImage(6, 4, c).upload()));
  const float level = 0.5f;
  const Rgba light = {c[0] * level, c[1] * level, c[2] * level, c[3] * level};
  const Rgba expected = {light[0] + c[0] * (1 - light[3]), light[1] + c[1] * (1 - light[3]),
                         light[2] + c[2] * (1 - light[3]), light[3] + c[3] * (1 - light[3])};
  EXPECT_TRUE(kvtest::near(out.at(2, 2), expected));
  // A spread grows the canvas by the blur.
  diffusion->spread.setValueAt(3, 0);
  EXPECT_EQ(filter(*diffusion, CpuImage(6, 4, c).upload())->width, 12u);
}

// Inner light: along the edges inside the shape (backlight: from the outside); outer light: a glow around it.
TEST_F(LightEffects, LightShinesInsideAndAroundTheShape) {
  auto light = make<Effect::LightFilter>(L"ライト");
  light->spread.setValueAt(4, 0);
  const Rgba c = {0.2f, 0.2f, 0.2f, 1};
  const CpuImage opaque(20, 16, c);
  // Ratio -100: only the inner light; deep inside it adds colour x strength / 2, the size stays.
  light->ratio.setValueAt(-100, 0);
  CpuImage out = kvtest::download(*filter(*light, opaque.upload()));
  ASSERT_EQ(out.width, 20u);
  EXPECT_TRUE(kvtest::near(out.at(10, 8), {0.7f, 0.7f, 0.7f, 1}));
  // Backlight: nothing deep inside; on the top row the rows above count as transparent: f / (2f + 1) of it.
  light->backlight.value = true;
  out = kvtest::download(*filter(*light, opaque.upload()));
  EXPECT_TRUE(kvtest::near(out.at(10, 8), c));
  EXPECT_TRUE(kvtest::near(out.at(10, 0), {0.2f + 4 / 9.0f, 0.2f + 4 / 9.0f, 0.2f + 4 / 9.0f, 1}));
  // Ratio 100: only the outer light, which grows the image by f; left of the image f of the 2f + 1 columns
  // reach it.
  light->backlight.value = false;
  light->ratio.setValueAt(100, 0);
  out = kvtest::download(*filter(*light, opaque.upload()));
  ASSERT_EQ(out.width, 28u);
  EXPECT_TRUE(kvtest::near(out.at(3, 12), {4 / 9.0f, 4 / 9.0f, 4 / 9.0f, 4 / 9.0f}));
  EXPECT_TRUE(kvtest::near(out.at(14, 12), c));
}

TEST_F(LightEffects, ColorShiftMovesTwoChannelsApart) {
  auto shift = make<Effect::ColorShiftFilter>(L"色ずれ");
  const CpuImage ramp = CpuImage::from(20, 6, [](uint32_t x, uint32_t) {
    return Rgba{(x + 0.5f) / 20, 1 - (x + 0.5f) / 20, 0.5f, 1};
  });
  // 90 degrees, 2 pixels, red and green: red comes from 2 pixels left of the image position, green from 2 right;
  // the canvas grows by 2 on each side.
  shift->distance.setValueAt(2, 0);
  const CpuImage out = kvtest::download(*filter(*shift, ramp.upload()));
  ASSERT_EQ(out.width, 24u);
  ASSERT_EQ(out.height, 6u);
  EXPECT_TRUE(kvtest::near(out.at(10, 3), {ramp.at(6, 3)[0], ramp.at(10, 3)[1], 0.5f, 1}));
  // No shift and an "A" kind: colours multiplied by the alpha once more.
  shift->distance.setValueAt(0, 0);
  const CpuImage half = kvtest::download(*filter(*shift, CpuImage(4, 4, {0.4f, 0.2f, 0.1f, 0.5f}).upload()));
  ASSERT_EQ(half.width, 4u);
  EXPECT_TRUE(kvtest::near(half.at(1, 1), {0.2f, 0.1f, 0.05f, 0.5f}));
  // A "B" kind keeps them.
  shift->kind.value = 3;
  const CpuImage kept = kvtest::download(*filter(*shift, CpuImage(4, 4, {0.4f, 0.2f, 0.1f, 0.5f}).upload()));
  EXPECT_TRUE(kvtest::near(kept.at(1, 1), {0.4f, 0.2f, 0.1f, 0.5f}));
}

}  // namespace
