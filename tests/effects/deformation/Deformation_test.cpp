#include <gtest/gtest.h>

#include <cmath>

#include "effects/FilterRunSupport.h"
#include "effects/deformation/DisplacementFilter.h"
#include "effects/deformation/PolarFilter.h"
#include "effects/deformation/RasterFilter.h"
#include "effects/deformation/ResizeFilter.h"
#include "effects/deformation/RippleFilter.h"

namespace {

using kvtest::Rgba;
using Holder = Effect::EffectBase::ImageHolder;

constexpr float kPi = 3.14159265f;

// Where each output pixel of a ramp image was sampled (in pixels of the source), against an expected point;
// pixels whose expectation is none are skipped.
struct Point {
  bool valid;
  float x, y;
};
void expectSampledAt(Media::ResourceBuffer& image, uint32_t sourceWidth, uint32_t sourceHeight,
                     const std::function<Point(float px, float py)>& expected, float tolerance = 0.06f) {
  const auto pixels = kvtest::readPixels(image);
  // An 8-bit ramp tells a place only to 1/255 of the side, rounded once in the source and once in the result.
  const bool coarse = kvtest::eightBitFormat(pixels.format());
  const float toleranceX = tolerance + (coarse ? sourceWidth / 255.0f : 0);
  const float toleranceY = tolerance + (coarse ? sourceHeight / 255.0f : 0);
  int failures = 0, checked = 0;
  for (uint32_t y = 0; y < image.height && failures < 5; ++y) {
    for (uint32_t x = 0; x < image.width && failures < 5; ++x) {
      const Point p = expected(x + 0.5f, y + 0.5f);
      if (!p.valid) continue;
      ++checked;
      const Rgba& c = pixels.at(x, y);
      const float gx = c[0] * sourceWidth, gy = c[1] * sourceHeight;
      if (std::fabs(gx - p.x) > toleranceX || std::fabs(gy - p.y) > toleranceY || std::fabs(c[3] - 1) > 2e-3f) {
        ADD_FAILURE() << "pixel (" << x << ", " << y << ") sampled at (" << gx << ", " << gy << ") alpha " << c[3]
                      << ", expected (" << p.x << ", " << p.y << ")";
        ++failures;
      }
    }
  }
  EXPECT_GT(checked, 0);
}
// Inside the ramp, where a bilinear sample is exact, with a margin for samples spread over a footprint.
bool inside(float x, float y, uint32_t w, uint32_t h, float margin = 0.5f) {
  return x >= margin && y >= margin && x <= w - margin && y <= h - margin;
}
bool nearInteger(float v) { return std::fabs(v - std::round(v)) < 2e-3f; }

class Deformation : public kvtest::FilterRunTest {};

// The ripple against its arithmetic: wave n of the train, its count, interval and decay.
TEST_F(Deformation, RipplesDisplaceAlongTheirWaves) {
  auto ripple = make<Effect::RippleFilter>(L"波紋");
  ripple->centerX.setValueAt(2, 0);
  ripple->centerY.setValueAt(-3, 0);
  ripple->width.setValueAt(6, 0);
  ripple->height.setValueAt(4, 0);
  struct Case {
    int count, interval, decay;
  } cases[] = {{0, 0, 0}, {2, 0, 0}, {0, 1, 0}, {3, 0, 2}, {3, 0, -2}};
  const uint32_t w = 48, h = 48;
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.count << " " << k.interval << " " << k.decay);
    ripple->count.value = k.count;
    ripple->interval.value = k.interval;
    ripple->decay.value = k.decay;
    Holder out = run(*ripple, kvtest::rampImage(w, h), 3);  // 0.1 s: the train has run 15 pixels
    ASSERT_EQ(out->width, w);
    const int step = k.interval + 1, number = step * k.count, amplifier = step * k.decay;
    expectSampledAt(*out, w, h, [&](float px, float py) -> Point {
      const float dx = px - 26, dy = py - 21, r = std::sqrt(dx * dx + dy * dy);
      const float phase = (15 - r) / 12;
      if (nearInteger(phase)) return {false, 0, 0};
      int n = static_cast<int>(std::trunc(phase));
      if (phase < 0) n -= 1;
      if ((number > 0 && (n < 0 || n >= number)) || n % step != 0) return {true, px, py};
      float a = (std::cos(2 * kPi * (phase - n)) - 1) * 2 / r;
      if (amplifier > 0 && n < amplifier) a *= static_cast<float>(n) / amplifier;
      if (amplifier < 0) a = n < -amplifier ? -a * (1 - static_cast<float>(n) / -amplifier) : 0;
      const float sx = px + dx * a, sy = py + dy * a;
      if (!inside(sx, sy, w, h)) return {false, 0, 0};
      return {true, sx, sy};
    });
  }
}

// Each row (or column) averages the source pixels its wave sweeps between the neighbouring lines; the image grows
// by twice the amplitude across the shift.
TEST_F(Deformation, RasterShiftsLinesAlongASineWave) {
  auto raster = make<Effect::RasterFilter>(L"ラスター");
  raster->amplitude.setValueAt(3, 0);
  raster->period.setValueAt(8, 0);
  raster->frequency.setValueAt(0, 0);
  const uint32_t w = 20, h = 16;
  for (bool columns : {false, true}) {
    SCOPED_TRACE(columns);
    raster->vertical.value = columns;
    Holder out = run(*raster, kvtest::rampImage(w, h));
    ASSERT_EQ(out->width, columns ? w : w + 6);
    ASSERT_EQ(out->height, columns ? h + 6 : h);
    const float size = columns ? static_cast<float>(h) : static_cast<float>(w);
    const int d = columns ? static_cast<int>(w) : static_cast<int>(h);
    const float cycle = 8.0f * (d / 8 + 1) - d * 0.5f;
    const auto pixels = kvtest::readPixels(*out);
    for (uint32_t y = 0; y < out->height; ++y) {
      for (uint32_t x = 0; x < out->width; ++x) {
        const int along = columns ? y : x, line = columns ? x : y;
        const float s1 = std::sin((line - 1 + cycle) * 2 * kPi / 8), s2 = std::sin((line + 1 + cycle) * 2 * kPi / 8);
        const float lo = std::min(s1, s2) * 3 + 0.5f, hi = std::max(s1, s2) * 3 + 0.5f;
        if (nearInteger(lo) || nearInteger(hi)) continue;
        const int first = along - 3 + static_cast<int>(std::trunc(lo)), last = along - 3 + static_cast<int>(std::trunc(hi));
        float value = 0, alpha = 0;
        for (int i = first; i <= last; ++i) {
          if (i < 0 || i >= static_cast<int>(size)) continue;
          value += (i + 0.5f) / size;
          alpha += 1;
        }
        const int count = last - first + 1;
        const Rgba& c = pixels.at(x, y);
        ASSERT_NEAR(c[columns ? 1 : 0], value / count, 2e-3f) << x << " " << y;
        ASSERT_NEAR(c[3], alpha / count, 2e-3f) << x << " " << y;
      }
    }
  }
  // Amplitude or period 0 hands the image on.
  raster->amplitude.setValueAt(0, 0);
  Holder image = kvtest::rampImage(w, h);
  const Media::ResourceBuffer* original = image.get();
  EXPECT_EQ(run(*raster, std::move(image)).get(), original);
}

// With random amplitude the waves differ from the plain sine, the same way every time.
TEST_F(Deformation, RandomRasterIsRepeatable) {
  auto raster = make<Effect::RasterFilter>(L"ラスター");
  raster->amplitude.setValueAt(4, 0);
  raster->period.setValueAt(6, 0);
  const auto pixelsOf = [&](bool random) {
    raster->random.value = random;
    return kvtest::readPixels(*run(*raster, kvtest::rampImage(20, 16), 5));
  };
  const auto plain = pixelsOf(false), first = pixelsOf(true), second = pixelsOf(true);
  int differing = 0;
  for (uint32_t y = 0; y < 16; ++y) {
    for (uint32_t x = 0; x < 28; ++x) {
      EXPECT_EQ(first.at(x, y), second.at(x, y));
      if (std::fabs(first.at(x, y)[0] - plain.at(x, y)[0]) > 1e-2f) ++differing;
    }
  }
  EXPECT_GT(differing, 0);
}

// The polar wrap: a square of side ceil(2R), rows on rings and columns on angles, the centre offsets cleared.
TEST_F(Deformation, PolarWrapsRowsOntoRings) {
  auto polar = make<Effect::PolarFilter>(L"極座標変換");
  const uint32_t w = 32, h = 16;
  const auto apply = [&]() {
    Render::VideoRenderContext& c = contextAt(0);
    c.transform.cx = 5;
    c.transform.cy = -3;
    Holder result;
    return std::move(polar->filterVideo(result, c, kvtest::rampImage(w, h)));
  };
  Holder out = apply();
  EXPECT_EQ(out->width, static_cast<uint32_t>(std::ceil(2 * (w + h) / kPi)));
  EXPECT_EQ(out->height, out->width);
  EXPECT_EQ(context->transform.cx, 0.0f);
  EXPECT_EQ(context->transform.cy, 0.0f);

  polar->centerWidth.setValueAt(4, 0);
  polar->rotation.setValueAt(-30, 0);
  polar->swirl.setValueAt(0.05, 0);
  out = apply();
  const float e = 4, r = (w + h) / kPi + e, pia = 0.05f * 2 * kPi / (r - e);
  const float pix = 330 * 2 * kPi / 360 + 3.5f * kPi, kx = w / (2 * kPi), ky = (h + e) / r;
  const float pio = std::min(std::fabs(pia * w * 2 * std::sqrt(2.0f) / (2 * kPi)), static_cast<float>(w));
  ASSERT_EQ(out->width, static_cast<uint32_t>(std::ceil(2 * r)));
  expectSampledAt(*out, w, h, [&](float px, float py) -> Point {
    const float qx = px - r, qy = py - r, rho = std::sqrt(qx * qx + qy * qy);
    if (kx * std::sqrt(2.0f) / std::max(rho, 1.0f) + pio >= 1.05f) return {false, 0, 0};
    float u = (pix + (r - rho) * pia - std::atan2(qy, qx)) * kx;
    u -= w * std::floor(u / w);
    const float v = rho * ky - e;
    if (!inside(u, v, w, h) || u < 1 || u > w - 1) return {false, 0, 0};
    return {true, u, v};
  }, 0.1f);
}

class Displacement : public kvtest::FilterRunTest {
 protected:
  // A uniform 8 x 8 map in the frame's resource cache, chosen as "*map".
  void useMap(Effect::DisplacementFilter& filter, const Rgba& color) {
    cache.put("map", std::shared_ptr<Media::ResourceBuffer>(kvtest::gpuImage(8, 8, color)), 64);
    filter.map.fromString("*map");
  }
};

TEST_F(Displacement, MapsMoveScaleAndTurnThePixels) {
  auto filter = make<Effect::DisplacementFilter>(L"ディスプレイスメントマップ");
  filter->fitImage.value = true;
  filter->blur.setValueAt(0, 0);
  const uint32_t w = 40, h = 30;
  struct Case {
    int method;
    Rgba map;
    std::function<Point(float, float)> displaced;  // from the point relative to the map centre
  } cases[] = {
      // Red and green at half the alpha: no displacement.
      {0, {0.25f, 0.25f, 0, 0.5f}, [](float qx, float qy) { return Point{true, qx, qy}; }},
      // Red 0.25 above half: 0.25 x 2 x 8 pixels to the right.
      {0, {0.75f, 0.5f, 0, 1}, [](float qx, float qy) { return Point{true, qx + 4, qy}; }},
      // Scaling by 0.5: the displacement q x 0.25 x (2 / 1.5 - 2).
      {1, {0.75f, 0.75f, 0, 1}, [](float qx, float qy) { return Point{true, qx - qx / 6, qy - qy / 6}; }},
      // Turning by 0.25 x 0.25 x -4 pi.
      {2, {0.75f, 0.5f, 0, 1}, [](float qx, float qy) {
         const float a = -kPi / 4;
         return Point{true, qx * std::cos(a) - qy * std::sin(a), qx * std::sin(a) + qy * std::cos(a)};
       }},
  };
  filter->moveX.setValueAt(8, 0);
  filter->scale.setValueAt(50, 0);
  filter->turn.setValueAt(25, 0);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.method);
    filter->method.value = k.method;
    useMap(*filter, k.map);
    Holder out = run(*filter, kvtest::rampImage(w, h));
    ASSERT_EQ(out->width, w);
    expectSampledAt(*out, w, h, [&](float px, float py) -> Point {
      // Within a map texel of its edges the map fades into its transparent border.
      if (std::fabs(px - w / 2.0f) > w / 2.0f - 6 || std::fabs(py - h / 2.0f) > h / 2.0f - 5) return {false, 0, 0};
      const Point q = k.displaced(px - w / 2.0f, py - h / 2.0f);
      const float sx = q.x + w / 2.0f, sy = q.y + h / 2.0f;
      if (!inside(sx, sy, w, h, 2)) return {false, 0, 0};
      return {true, sx, sy};
    });
  }
}

// Without fitting, the map of another size is scaled to the size item and placed at X, Y: outside it nothing moves.
// A size of 0, an aspect at its limit or a map that cannot be made leave the image as it is.
TEST_F(Displacement, TheMapCoversOnlyItsOwnArea) {
  auto filter = make<Effect::DisplacementFilter>(L"ディスプレイスメントマップ");
  filter->blur.setValueAt(0, 0);
  filter->moveX.setValueAt(8, 0);
  filter->size.setValueAt(10, 0);
  filter->x.setValueAt(-10, 0);
  useMap(*filter, {0.75f, 0.5f, 0, 1});
  const uint32_t w = 40, h = 30;
  Holder out = run(*filter, kvtest::rampImage(w, h));
  expectSampledAt(*out, w, h, [&](float px, float py) -> Point {
    const float qx = px - 10, qy = py - 15;  // relative to the map's centre
    if (std::fabs(qx) > 6 || std::fabs(qy) > 6) return {true, px, py};
    if (std::fabs(qx) < 4 && std::fabs(qy) < 4) return {true, px + 4, py};
    return {false, 0, 0};
  });
  for (int c = 0; c < 3; ++c) {
    filter->size.setValueAt(c == 0 ? 0 : 10, 0);
    filter->aspect.setValueAt(c == 1 ? 100 : 0, 0);
    if (c == 2) filter->map.fromString("*absent");
    Holder image = kvtest::rampImage(w, h);
    const Media::ResourceBuffer* original = image.get();
    EXPECT_EQ(run(*filter, std::move(image)).get(), original) << c;
  }
}

TEST_F(Displacement, OnlyTheChosenMethodsItemsAreShown) {
  auto filter = make<Effect::DisplacementFilter>(L"ディスプレイスメントマップ");
  EXPECT_TRUE(filter->method.notifyOnChange);
  for (int method : {0, 1, 2}) {
    filter->method.value = method;
    filter->updateItemVisible();
    EXPECT_EQ(filter->moveX.hasControl, method == 0);
    EXPECT_EQ(filter->moveY.hasControl, method == 0);
    EXPECT_EQ(filter->scale.hasControl, method == 1);
    EXPECT_EQ(filter->scaleAspect.hasControl, method == 1);
    EXPECT_EQ(filter->turn.hasControl, method == 2);
  }
}

TEST_F(Deformation, ResizeScalesByFactorsOrToPixels) {
  auto resize = make<Effect::ResizeFilter>(L"リサイズ");
  struct Case {
    double zoom, x, y;
    bool pixels;
    uint32_t width, height;  // 0: no image
  } cases[] = {
      {100, 100, 50, false, 8, 3},     {100, 0, 100, false, 0, 0},   {0, 100, 100, false, 0, 0},
      {100, 320, 240, true, 320, 240}, {50, 320, 240, true, 160, 120}, {10000, 100, 100, false, 800, 600},
      {100, 4, 100, false, 0, 0},      {100, 6.25, 100, false, 1, 6},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.zoom << " " << k.x << " " << k.y << " " << k.pixels);
    resize->zoom.setValueAt(k.zoom, 0);
    resize->x.setValueAt(k.x, 0);
    resize->y.setValueAt(k.y, 0);
    resize->pixels.value = k.pixels;
    Holder out = run(*resize, kvtest::gpuImage(8, 6, {0.5f, 0.25f, 0.125f, 1}));
    if (k.width == 0) {
      EXPECT_FALSE(out);
      continue;
    }
    ASSERT_TRUE(out);
    EXPECT_EQ(out->width, k.width);
    EXPECT_EQ(out->height, k.height);
    kvtest::expectPixels(*out, [](uint32_t, uint32_t) { return Rgba{0.5f, 0.25f, 0.125f, 1}; }, 2e-3f);
  }
  resize->zoom.setValueAt(100, 0);
  resize->x.setValueAt(100, 0);
  resize->y.setValueAt(100, 0);
  resize->pixels.value = false;
  Holder image = kvtest::gpuImage(8, 6, {1, 1, 1, 1});
  const Media::ResourceBuffer* original = image.get();
  EXPECT_EQ(run(*resize, std::move(image)).get(), original);
}

// Halving averages each 2 x 2 block (footprint sampling); without interpolation doubling repeats each pixel.
TEST_F(Deformation, ResizeSamplesTheFootprintOrTheNearestPixel) {
  auto resize = make<Effect::ResizeFilter>(L"リサイズ");
  const auto checker = [](uint32_t x, uint32_t y) { return (x + y) % 2 ? Rgba{1, 1, 1, 1} : Rgba{0, 0, 0, 1}; };
  resize->zoom.setValueAt(50, 0);
  Holder half = run(*resize, kvtest::gpuImage(8, 8, checker));
  ASSERT_EQ(half->width, 4u);
  kvtest::expectPixels(*half, [](uint32_t, uint32_t) { return Rgba{0.5f, 0.5f, 0.5f, 1}; }, 2e-3f);

  resize->zoom.setValueAt(200, 0);
  resize->nearest.value = true;
  Holder twice = run(*resize, kvtest::gpuImage(4, 4, checker));
  ASSERT_EQ(twice->width, 8u);
  kvtest::expectPixels(*twice, [&](uint32_t x, uint32_t y) { return checker(x / 2, y / 2); }, 2e-3f);
}

}  // namespace
