#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>

#include "effects/blur/BlurReference.h"
#include "effects/blur/BokashiFilter.h"
#include "media/gpu/ImageBuffer.h"
#include "media/gpu/RenderBuffer.h"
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
      EXPECT_NEAR(kernel.at(15 + dx, 15 + dy)[0], tent(dx) * tent(dy), kvtest::pictureTolerance(1e-4f, 1))
          << dx << ", " << dy;
    }
  }
  // Grown, the pixel keeps its place in the content: the kernel's peak moves by the radii.
  const CpuImage grown = blur(centre, 6, 0, BoxBlur::kExpand);
  EXPECT_EQ(grown.width, 43u);
  EXPECT_NEAR(grown.at(21, 21)[3], tent(0) * tent(0), kvtest::pictureTolerance(1e-4f, 1));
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

// A tent pass is the two box passes of its axis rounded once instead of twice, in every edge mode: with the
// second radius the longer, lines shorter than the radii, and widths that leave the vertical compute form's last
// invocation (eight columns) part empty; its pixel and compute forms write the same bits. A tent too heavy for
// the exact sums runs as the two box passes themselves.
TEST_F(BlurStage, TentPassIsItsTwoBoxPassesRoundedOnce) {
  std::mt19937 random(11);
  std::uniform_real_distribution<float> value(0.0f, 2.0f);
  struct Case {
    uint32_t width, height;
    int first, second;
  } cases[] = {{37, 13, 3, 2}, {37, 13, 2, 5}, {11, 9, 12, 7}, {70, 5, 1, 1}};
  for (const Case& c : cases) {
    const CpuImage noise = CpuImage::from(c.width, c.height, [&](uint32_t, uint32_t) {
      return Rgba{value(random), value(random), value(random), value(random) / 2};
    }).quantized();
    for (int mode : {BoxBlur::kExpand, BoxBlur::kFixedTransparent, BoxBlur::kFixedClamp}) {
      for (bool vertical : {false, true}) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " radii " << c.first << ", " << c.second
                                        << " mode " << mode << (vertical ? " vertical" : " horizontal"));
        const CpuImage compute =
            kvtest::download(*stage().tentPass(noise.upload(), c.first, c.second, mode, vertical, true));
        const CpuImage pixel =
            kvtest::download(*stage().tentPass(noise.upload(), c.first, c.second, mode, vertical, false));
        EXPECT_TRUE(kvtest::sameBits(pixel, compute));
        const CpuImage boxes = kvtest::boxPassReference(kvtest::boxPassReference(noise, c.first, mode, vertical),
                                                        c.second, mode, vertical);
        EXPECT_TRUE(kvtest::nearImage(compute, boxes));
      }
    }
  }
  // (2 x 100 + 1)(2 x 90 + 1) is above 32767.
  const CpuImage line = CpuImage::from(30, 4, [&](uint32_t, uint32_t) { return Rgba{value(random), 0, 1, 1}; });
  auto twice = stage().pass(stage().pass(line.upload(), 100, BoxBlur::kFixedClamp, false, true), 90,
                            BoxBlur::kFixedClamp, false, true);
  EXPECT_TRUE(kvtest::sameBits(
      kvtest::download(*stage().tentPass(line.upload(), 100, 90, BoxBlur::kFixedClamp, false, true)),
      kvtest::download(*twice)));
}

// In the 8-bit working format the two forms agree to the last bit as well, and each axis is rounded once: every
// channel is within one step of the exact tents, rounded to 8 bits after the vertical one and at the end.
TEST_F(BlurStage, EightBitWorkingFormatRoundsOncePerAxis) {
  struct WorkingFormat {
    Media::Direct3DService& service;
    int saved = service.pixelFormat;
    ~WorkingFormat() { service.pixelFormat = saved; }
  } restore{*service};
  service->pixelFormat = 28;
  const uint32_t w = 29, h = 17;
  std::mt19937 random(5);
  auto bytes = Media::ImageBuffer::create(28, w, h);
  CpuImage exact(w, h);
  for (uint32_t y = 0; y < h; ++y) {
    for (uint32_t x = 0; x < w; ++x) {
      uint8_t* p = bytes->row(y) + 4 * x;
      for (int k = 0; k < 3; ++k) {
        p[k] = static_cast<uint8_t>(random() % 256);
        exact.at(x, y)[k] = p[k] / 255.0f;
      }
      p[3] = 255;  // opaque: premultiplying changes nothing
      exact.at(x, y)[3] = 1;
    }
  }
  const auto toBytes = [](const CpuImage& image) {
    CpuImage rounded = image;
    for (Rgba& p : rounded.pixels)
      for (float& v : p) v = std::round(std::clamp(v, 0.0f, 1.0f) * 255) / 255;
    return rounded;
  };
  const auto read = [](Media::ResourceBuffer& image) {
    Media::RenderBuffer copy(28, {1, 0});
    copy.createTexture2D(image.width, image.height);
    Media::Direct3DService::Get().context->copyResource(copy.texture, image.texture);
    return copy.readImageBuffer();
  };
  for (int mode : {BoxBlur::kExpand, BoxBlur::kFixedTransparent, BoxBlur::kFixedClamp}) {
    SCOPED_TRACE(mode);
    auto compute = stage().blur(Media::ResourceBuffer::createFromImage(bytes.get()), 7, 0, mode);
    auto pixel = stage().blur(Media::ResourceBuffer::createFromImage(bytes.get()), 7, 0, mode, BoxBlur::Engine::kPixel);
    ASSERT_EQ(compute->format, 28);
    const auto computeBytes = read(*compute), pixelBytes = read(*pixel);
    CpuImage expected = kvtest::boxPassReference(kvtest::boxPassReference(exact, 4, mode, true, false), 3, mode, true,
                                                 false);
    expected = toBytes(expected);
    expected = toBytes(kvtest::boxPassReference(kvtest::boxPassReference(expected, 4, mode, false, false), 3, mode,
                                                false, false));
    ASSERT_EQ(computeBytes->width, expected.width);
    ASSERT_EQ(computeBytes->height, expected.height);
    int off = 0;
    for (uint32_t y = 0; y < expected.height; ++y) {
      ASSERT_EQ(std::memcmp(computeBytes->row(y), pixelBytes->row(y), 4 * expected.width), 0) << "row " << y;
      for (uint32_t x = 0; x < expected.width; ++x) {
        for (int k = 0; k < 4; ++k) {
          const int want = int(std::lround(expected.at(x, y)[k] * 255));
          if (std::abs(computeBytes->row(y)[4 * x + k] - want) > 1 && off++ < 5) {
            ADD_FAILURE() << x << ", " << y << " channel " << k << ": " << int(computeBytes->row(y)[4 * x + k])
                          << ", expected " << want;
          }
        }
      }
    }
  }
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
// logarithm; where the grown canvas summed only zeros the colour stays 0 rather than minus infinity. The expanded
// colours (e and above) are half float in any working format: 8 bits would hold them all as 1.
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
    for (int k = 0; k < 3; ++k) p[k] = kvtest::quantizeIn(10, std::exp(base * p[k] + 1));
  CpuImage expected = kvtest::blurReference(expanded, 4, 4, Effect::BoxBlur::kExpand, 10);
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
