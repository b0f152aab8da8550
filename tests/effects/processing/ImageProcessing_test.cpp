#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "effects/FilterRunSupport.h"
#include "effects/processing/DeinterlaceFilter.h"
#include "effects/processing/MosaicFilter.h"
#include "effects/processing/NoiseFilter.h"
#include "effects/processing/NoiseReductionFilter.h"
#include "effects/processing/ShapeFilter.h"

namespace {

using kvtest::Rgba;
using Holder = Effect::EffectBase::ImageHolder;

// Half-float pictures within 2e-3; two steps where the working format is 8-bit.
float tolerance() { return kvtest::pictureTolerance(2e-3f); }

class ImageProcessing : public kvtest::FilterRunTest {};

// Each neighbour pulls a channel by its difference up to the threshold, by less up to twice it, not at all beyond,
// and never by more than the lower alpha of the two; alpha stays and transparent pixels are copied.
TEST_F(ImageProcessing, NoiseReductionEvensOutSmallDifferencesOnly) {
  auto filter = make<Effect::NoiseReductionFilter>(L"ノイズ除去");
  filter->range.setValueAt(1, 0);
  filter->threshold.setValueAt(40, 0);  // 40 / 512
  filter->strength.setValueAt(90, 0);
  const uint32_t w = 7, h = 5;
  // Straight grey values with holes; a half-transparent column.
  const auto source = [](uint32_t x, uint32_t y) -> Rgba {
    if (x == 3 && y == 2) return {0, 0, 0, 0};
    const float a = x == 5 ? 0.5f : 1.0f;
    const float v = 0.4f + 0.03f * ((x * 7 + y * 3) % 5) + (x == 1 && y == 1 ? 0.3f : 0.0f);
    return {v * a, v * a * 0.5f, 0.2f * a, a};
  };
  Holder out = run(*filter, kvtest::gpuImage(w, h, source));
  const float limit = 40.0f / 512, level = 0.9f / 9;
  kvtest::expectPixels(*out, [&](uint32_t x, uint32_t y) {
    const Rgba c = kvtest::quantize(source(x, y));
    if (c[3] < 0.001f) return c;
    Rgba result = c;
    for (int j = -1; j <= 1; ++j) {
      for (int i = -1; i <= 1; ++i) {
        const int nx = static_cast<int>(x) + i, ny = static_cast<int>(y) + j;
        const Rgba n = nx < 0 || ny < 0 || nx >= int(w) || ny >= int(h) ? Rgba{0, 0, 0, 0}
                                                                          : kvtest::quantize(source(nx, ny));
        for (int k = 0; k < 3; ++k) {
          const float delta = n[k] - c[k], size = std::fabs(delta);
          float f = std::max(0.0f, size - 2 * std::max(0.0f, size - limit));
          f = std::min(f, std::min(c[3], n[3]));
          result[k] += (delta > 0 ? f : delta < 0 ? -f : 0.0f) * level;
        }
      }
    }
    return result;
  }, tolerance());
}

TEST_F(ImageProcessing, DeinterlacingRebuildsRows) {
  auto filter = make<Effect::DeinterlaceFilter>(L"インターレース解除");
  const auto rows = [](uint32_t, uint32_t y) { return Rgba{0.1f * (y + 1), 0.05f * y, 0.5f, 1}; };
  for (int type : {0, 1, 2}) {
    SCOPED_TRACE(type);
    filter->method.value = type;
    Holder out = run(*filter, kvtest::gpuImage(3, 5, rows));
    kvtest::expectPixels(*out, [&](uint32_t x, uint32_t y) {
      const Rgba above = rows(x, y == 0 ? 0 : y - 1), row = rows(x, y), below = rows(x, std::min(y + 1, 4u));
      Rgba r;
      for (int k = 0; k < 4; ++k) {
        if (type == 2) r[k] = (above[k] + 2 * row[k] + below[k]) / 4;
        else if ((type == 0) == (y % 2 == 1)) r[k] = (above[k] + below[k]) / 2;
        else r[k] = row[k];
      }
      return r;
    }, tolerance());
    // A single row is its own neighbour above and below.
    Holder single = run(*filter, kvtest::gpuImage(3, 1, rows));
    kvtest::expectPixels(*single, rows, tolerance());
  }
}

// The difference from the edge-clamped blur of the stage is added "強さ" / 100 times, held within 0 .. alpha; with
// range 0 the image comes out as it went in.
TEST_F(ImageProcessing, SharpeningAddsTheDifferenceFromTheBlur) {
  auto filter = make<Effect::ShapeFilter>(L"シャープ");
  const uint32_t w = 9, h = 7;
  const auto source = [](uint32_t x, uint32_t y) -> Rgba {
    const float a = y == 3 ? 0.5f : 1.0f;
    const float v = (x == 4 || y == 1) ? 0.9f : 0.2f + 0.05f * (x % 3);
    return {v * a, (1 - v) * a, 0.3f * a, a};
  };
  struct Case {
    double strength, range;
  } cases[] = {{50, 2}, {300, 1}, {100, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.strength << " " << k.range);
    filter->strength.setValueAt(k.strength, 0);
    filter->range.setValueAt(k.range, 0);
    const auto blurredImage = Effect::SharedBlurStage::get()->blur(kvtest::gpuImage(w, h, source),
                                                                  static_cast<int>(k.range), 0.0f,
                                                                  Effect::SharedBlurStage::kClampedEdges);
    ASSERT_EQ(blurredImage->width, w);
    const kvtest::Pixels blurred = kvtest::readPixels(*blurredImage);
    Holder out = run(*filter, kvtest::gpuImage(w, h, source));
    ASSERT_EQ(out->width, w);
    ASSERT_EQ(out->height, h);
    const float level = static_cast<float>(k.strength * 0.01);
    kvtest::expectPixels(*out, [&](uint32_t x, uint32_t y) {
      Rgba c = kvtest::quantize(source(x, y));
      const Rgba& b = blurred.at(x, y);
      for (int i = 0; i < 3; ++i) c[i] = std::clamp(c[i] + (c[i] - b[i]) * level, 0.0f, c[3]);
      return c;
    }, tolerance());
  }
}

class NoiseFilters : public kvtest::FilterRunTest {
 protected:
  kvtest::Pixels noisy(Effect::NoiseFilter& filter, int32_t frame = 10) {
    return kvtest::readPixels(*run(filter, kvtest::gpuImage(32, 24, {0.6f, 0.4f, 0.2f, 0.8f}), frame));
  }
  static bool same(const kvtest::Pixels& p, const kvtest::Pixels& q) {
    for (uint32_t y = 0; y < 24; ++y) {
      for (uint32_t x = 0; x < 32; ++x) {
        if (p.at(x, y) != q.at(x, y)) return false;
      }
    }
    return true;
  }
};

// Alpha and colour are scaled by one noise value per pixel (mode 0), or the colour only (mode 1), for every type.
TEST_F(NoiseFilters, TheNoiseScalesAlphaOrColour) {
  auto filter = make<Effect::NoiseFilter>(L"ノイズ");
  filter->speedX.setValueAt(20, 0);
  filter->change.setValueAt(10, 0);
  filter->cycleX.setValueAt(0.5, 0);
  for (int type = 0; type < 6; ++type) {
    for (int mode : {0, 1}) {
      SCOPED_TRACE(testing::Message() << type << " " << mode);
      filter->noiseType.value = type;
      filter->composition.value = mode;
      const auto p = noisy(*filter);
      float low = 1, high = 0;
      for (uint32_t y = 0; y < 24; ++y) {
        for (uint32_t x = 0; x < 32; ++x) {
          const Rgba& c = p.at(x, y);
          const float k = c[0] / 0.6f;  // the noise value of the pixel
          ASSERT_GE(k, -tolerance());
          ASSERT_LE(k, 1 + tolerance());
          ASSERT_NEAR(c[1], 0.4f * k, tolerance());
          ASSERT_NEAR(c[3], mode == 0 ? 0.8f * k : 0.8f, tolerance());
          low = std::min(low, k);
          high = std::max(high, k);
        }
      }
      EXPECT_GT(high - low, 0.1f) << "no noise";
    }
  }
}

TEST_F(NoiseFilters, SeedsRepeatAndLimitsRemoveEverything) {
  auto filter = make<Effect::NoiseFilter>(L"ノイズ");
  filter->seed.value = 7;
  const auto first = noisy(*filter), second = noisy(*filter);
  EXPECT_TRUE(same(first, second));
  filter->seed.value = 8;
  EXPECT_FALSE(same(first, noisy(*filter)));
  filter->seed.value = 7;
  filter->change.setValueAt(10, 0);
  EXPECT_FALSE(same(noisy(*filter), noisy(*filter, 11))) << "the noise changes with time";

  // Strength 0 hands the image on.
  filter->strength.setValueAt(0, 0);
  Holder image = kvtest::gpuImage(4, 4, {1, 1, 1, 1});
  const Media::ResourceBuffer* original = image.get();
  EXPECT_EQ(run(*filter, std::move(image)).get(), original);

  // A threshold of 100 or a strength of 200 removes everything: nothing (mode 0), or black with the alpha.
  struct Case {
    double strength, threshold;
    int mode;
    Rgba expected;
  } cases[] = {{100, 100, 0, {0, 0, 0, 0}}, {100, 100, 1, {0, 0, 0, 0.8f}}, {200, 0, 0, {0, 0, 0, 0}},
               {200, 0, 1, {0, 0, 0, 0.8f}}};
  for (const auto& k : cases) {
    filter->strength.setValueAt(k.strength, 0);
    filter->threshold.setValueAt(k.threshold, 0);
    filter->composition.value = k.mode;
    Holder out = run(*filter, kvtest::gpuImage(6, 4, {0.6f, 0.4f, 0.2f, 0.8f}));
    kvtest::expectPixels(*out, [&](uint32_t, uint32_t) { return k.expected; }, tolerance());
  }
}

// Blocks of a pixels whose grid is centred: a 100-pixel row with size 12 has blocks of 2 pixels at both ends. Each
// block holds the mean of its pixels (edge blocks with the edge pixels repeated).
TEST_F(ImageProcessing, MosaicAveragesCentredBlocks) {
  auto mosaic = make<Effect::MosaicFilter>(L"モザイク");
  const uint32_t w = 100, h = 4;
  const auto ramp = [&](uint32_t x, uint32_t) { return Rgba{(x + 0.5f) / w, 0, 0, 1}; };
  Holder out = run(*mosaic, kvtest::gpuImage(w, h, ramp));
  ASSERT_EQ(out->width, w);
  // ox = (100 mod 24) / 2 = 2: blocks [0, 2), [2, 14), ... [86, 98), [98, 100); the first block averages source
  // columns -10 .. 1, clamped to column 0 for the ten outside.
  const auto blockMean = [&](int start) {
    float sum = 0;
    for (int i = start; i < start + 12; ++i) sum += (std::clamp(i, 0, 99) + 0.5f) / w;
    return sum / 12;
  };
  kvtest::expectPixels(*out, [&](uint32_t x, uint32_t) {
    const int start = static_cast<int>((x + 10) / 12) * 12 - 10;
    return Rgba{blockMean(start), 0, 0, 1};
  }, tolerance());
  const auto pixels = kvtest::readPixels(*out);
  EXPECT_EQ(pixels.at(0, 0), pixels.at(1, 0));
  EXPECT_NE(pixels.at(1, 0), pixels.at(2, 0));
  EXPECT_NE(pixels.at(97, 0), pixels.at(98, 0));

  // Size 1, or a stored 0 (read as the minimum 1), hands the image on.
  for (const char* size : {"1", "0"}) {
    mosaic->size.fromString(size);
    Holder image = kvtest::gpuImage(w, h, ramp);
    const Media::ResourceBuffer* original = image.get();
    EXPECT_EQ(run(*mosaic, std::move(image)).get(), original) << size;
  }
}

}  // namespace
