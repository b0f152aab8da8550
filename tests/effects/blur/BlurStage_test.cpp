#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "effects/blur/BlurReference.h"
#include "effects/blur/BokashiFilter.h"
#include "media/resource/BlurStage.h"

namespace {

using Effect::BoxBlur;
using kvtest::CpuImage;
using kvtest::Rgba;

class BlurStage : public kvtest::FilterTest {
 protected:
  BoxBlur& stage() { return Effect::BokashiFilter::prototype()->getCommonResource()->stage; }
  CpuImage blur(const CpuImage& image, int range, float aspect, int mode,
                BoxBlur::Engine engine = BoxBlur::Engine::kAuto) {
    return kvtest::download(*stage().blur(image.upload(), range, aspect, mode, engine));
  }
};

// A single white pixel near a corner: every mode gives the tent kernel of two boxes per axis, placed and cut
// by the mode's edge rule (grown canvas, zero outside, or the edge texel repeated).
TEST_F(BlurStage, SinglePixelGivesTheTentKernelInEveryEdgeMode) {
  const CpuImage dot = CpuImage::from(24, 20, [](uint32_t x, uint32_t y) {
    return x == 2 && y == 3 ? Rgba{1, 1, 1, 1} : Rgba{0, 0, 0, 0};
  });
  for (int mode : {BoxBlur::kExpand, BoxBlur::kFixedTransparent, BoxBlur::kFixedClamp}) {
    SCOPED_TRACE(mode);
    for (float aspect : {0.0f, 0.5f, -0.75f}) {
      SCOPED_TRACE(aspect);
      int h, v;
      BoxBlur::splitRadius(7, aspect, h, v);
      EXPECT_TRUE(kvtest::nearImage(blur(dot, 7, aspect, mode), kvtest::blurReference(dot, h, v, mode)));
    }
  }
  // Away from the edges the kernel is the product of two tents: radius 6 is two boxes of 3 per axis, weights
  // (7 - |d|) / 49 along each.
  const CpuImage centre = CpuImage::from(31, 31, [](uint32_t x, uint32_t y) {
    return x == 15 && y == 15 ? Rgba{1, 1, 1, 1} : Rgba{0, 0, 0, 0};
  });
  const CpuImage kernel = blur(centre, 6, 0, BoxBlur::kFixedTransparent);
  const auto tent = [](int d) { return std::abs(d) > 6 ? 0.0f : (7 - std::abs(d)) / 49.0f; };
  for (int dy : {0, 2, 6, 7}) {
    for (int dx : {0, -3, 5}) {
      EXPECT_NEAR(kernel.at(15 + dx, 15 + dy)[0], tent(dx) * tent(dy), 1e-4) << dx << ", " << dy;
    }
  }
  // Grown, the pixel keeps its place in the content: the kernel's peak moves by the radii.
  const CpuImage grown = blur(centre, 6, 0, BoxBlur::kExpand);
  EXPECT_EQ(grown.width, 43u);
  EXPECT_NEAR(grown.at(21, 21)[3], tent(0) * tent(0), 1e-4);
}

TEST_F(BlurStage, RangeSplitsByAspectAndGrowsOnlyBlurredAxes) {
  struct Case {
    int range;
    float aspect;
    int h, v;
  } cases[] = {{10, 0, 10, 10}, {10, 1, 10, 0}, {10, -1, 0, 10}, {10, 0.25f, 10, 7}, {10, -0.25f, 7, 10},
               {3, 0.7f, 3, 0},  // (1 - 0.7) x 3 is below 1
               {7, 0.5f, 7, 3}};
  for (const Case& c : cases) {
    int h, v;
    BoxBlur::splitRadius(c.range, c.aspect, h, v);
    EXPECT_EQ(h, c.h) << c.range << " " << c.aspect;
    EXPECT_EQ(v, c.v) << c.range << " " << c.aspect;
  }
  const CpuImage image(10, 10, {0.5f, 0.5f, 0.5f, 1});
  const CpuImage both = blur(image, 5, 0, BoxBlur::kExpand);
  EXPECT_EQ(both.width, 20u);
  EXPECT_EQ(both.height, 20u);
  const CpuImage wide = blur(image, 5, 1, BoxBlur::kExpand);
  EXPECT_EQ(wide.width, 20u);
  EXPECT_EQ(wide.height, 10u);
  EXPECT_EQ(blur(image, 5, 0, BoxBlur::kFixedClamp).width, 10u);
  // Range 0 hands the very image back.
  auto original = image.upload();
  const Media::ResourceBuffer* pointer = original.get();
  EXPECT_EQ(stage().blur(std::move(original), 0, 0, BoxBlur::kExpand).get(), pointer);
}

// Pixel and compute forms write the same bits: at the combined radius 200 where blur switches, for line counts
// that leave the compute form's last group of 16 part empty, with values above 1 and below 0.
TEST_F(BlurStage, PixelAndComputeFormsAgreeToTheLastBit) {
  std::mt19937 random(7);
  std::uniform_real_distribution<float> value(-1.0f, 3.0f);
  const CpuImage noise = CpuImage::from(600, 40, [&](uint32_t, uint32_t) {
    return Rgba{value(random), value(random), value(random), std::fabs(value(random)) / 3};
  }).quantized();
  for (int mode : {BoxBlur::kExpand, BoxBlur::kFixedTransparent, BoxBlur::kFixedClamp}) {
    for (float aspect : {0.0f, 0.3f}) {
      SCOPED_TRACE(testing::Message() << "mode " << mode << " aspect " << aspect);
      const CpuImage pixel = blur(noise, 100, aspect, mode, BoxBlur::Engine::kPixel);
      const CpuImage compute = blur(noise, 100, aspect, mode, BoxBlur::Engine::kCompute);
      EXPECT_TRUE(kvtest::sameBits(pixel, compute));
      if (mode == BoxBlur::kFixedClamp && aspect == 0) {
        EXPECT_TRUE(kvtest::nearImage(pixel, kvtest::blurReference(noise, 100, 100, mode), 2));
      }
    }
  }
  const CpuImage small = CpuImage::from(30, 20, [&](uint32_t x, uint32_t y) { return noise.at(x, y); });
  const CpuImage pixel = kvtest::download(*stage().blurSinglePass(small.upload(), 40, BoxBlur::Engine::kPixel));
  const CpuImage compute =
      kvtest::download(*stage().blurSinglePass(small.upload(), 40, BoxBlur::Engine::kCompute));
  EXPECT_EQ(pixel.width, 110u);
  EXPECT_TRUE(kvtest::sameBits(pixel, compute));
}

// The soft edges of the wipe masks reach the stage through the prototype's drawing-layer interface.
TEST_F(BlurStage, ThePrototypeServesTheDrawingLayersBlurInterface) {
  auto prototype = std::dynamic_pointer_cast<Resource::BlurStage>(Effect::BokashiFilter::prototype());
  ASSERT_TRUE(prototype);
  const CpuImage image = CpuImage::from(12, 8, [](uint32_t x, uint32_t) { return Rgba{0, 0, 0, x < 6 ? 1.0f : 0}; });
  const CpuImage soft = kvtest::download(*prototype->blur(image.upload(), 3, 0, Resource::BlurStage::kAlphaEdge));
  EXPECT_TRUE(kvtest::nearImage(soft, kvtest::blurReference(image, 3, 3, BoxBlur::kFixedClamp)));
}

class BlurEffect : public kvtest::FilterTest {};

// "ぼかし" rounds its light strength: below 0.5 nothing but the blur runs; from 0.5 the light passes run, and
// around a blur of 0 they only clamp the colours to 0..1.
TEST_F(BlurEffect, LightStrengthRoundsAndTheLightPassesCancelOut) {
  auto effect = make<Effect::BokashiFilter>(L"ぼかし");
  effect->range.setValueAt(0, 0);
  effect->light.setValueAt(0.4, 0);
  const CpuImage image = CpuImage::from(6, 4, [](uint32_t x, uint32_t y) {
    return Rgba{0.25f * x, 1.5f, 0.125f * y, 1};
  });
  Holder input = image.upload();
  const Media::ResourceBuffer* pointer = input.get();
  EXPECT_EQ(filter(*effect, std::move(input)).get(), pointer);
  effect->light.setValueAt(0.5, 0);
  const CpuImage out = kvtest::download(*filter(*effect, image.upload()));
  for (uint32_t y = 0; y < 4; ++y) {
    for (uint32_t x = 0; x < 6; ++x) {
      for (int k = 0; k < 4; ++k) EXPECT_NEAR(out.at(x, y)[k], std::min(image.at(x, y)[k], 1.0f), 2e-3);
    }
  }
}

// With the light passes, the blur runs over e^(base x colour + 1) and the result is brought back by the
// logarithm; where the grown canvas summed only zeros the colour stays 0 rather than minus infinity.
TEST_F(BlurEffect, HighlightsSpreadThroughTheLightPasses) {
  auto effect = make<Effect::BokashiFilter>(L"ぼかし");
  effect->range.setValueAt(4, 0);
  effect->light.setValueAt(10, 0);
  const CpuImage image = CpuImage::from(8, 6, [](uint32_t x, uint32_t y) {
    return x == 3 && y == 2 ? Rgba{1, 1, 1, 1} : Rgba{0.1f, 0.2f, 0.1f, 1};
  });
  const float base = 2.5f;
  CpuImage expanded = image;
  for (Rgba& p : expanded.pixels)
    for (int k = 0; k < 3; ++k) p[k] = kvtest::quantize(std::exp(base * p[k] + 1));
  CpuImage expected = kvtest::blurReference(expanded, 4, 4, Effect::BoxBlur::kExpand);
  for (Rgba& p : expected.pixels)
    for (int k = 0; k < 4; ++k) p[k] = std::clamp(k < 3 ? (std::log(p[k]) - 1) / base : p[k], 0.0f, 1.0f);
  const CpuImage out = kvtest::download(*filter(*effect, image.upload()));
  ASSERT_EQ(out.width, 16u);
  for (uint32_t y = 0; y < out.height; ++y) {
    for (uint32_t x = 0; x < out.width; ++x) {
      for (int k = 0; k < 4; ++k) {
        ASSERT_TRUE(std::isfinite(out.at(x, y)[k]));
        EXPECT_NEAR(out.at(x, y)[k], expected.at(x, y)[k], 4e-3) << x << ", " << y << " channel " << k;
      }
    }
  }
}

}  // namespace
