#include <gtest/gtest.h>

#include <cmath>

#include "effects/FilterTestSupport.h"
#include "effects/YccReference.h"
#include "effects/color/ColorChangeFilter.h"
#include "effects/color/ColorFilter.h"
#include "effects/color/GradationFilter.h"
#include "effects/color/MonochromeFilter.h"

namespace {

using kvtest::CpuImage;
using kvtest::fromYcc;
using kvtest::Rgba;
using kvtest::toYcc;

class ColorAdjustment : public kvtest::FilterTest {
 protected:
  // One pixel through a filter.
  Rgba pixelThrough(Effect::EffectBase& effect, const Rgba& c) {
    return kvtest::download(*filter(effect, CpuImage(2, 2, c).upload())).at(1, 1);
  }
};

// The colour correction on the straight colour: YCbCr scaled and turned, then contrast and brightness, then the
// optional clamp, premultiplied again.
TEST_F(ColorAdjustment, ColorCorrectionFollowsItsFormula) {
  auto color = make<Effect::ColorFilter>(L"色調補正");
  struct Case {
    double brightness, contrast, hue, luminance, saturation;
    bool saturate;
    Rgba in;
  } cases[] = {
      {100, 100, 0, 100, 100, true, {0.3f, 0.2f, 0.1f, 0.5f}},    // defaults: unchanged
      {100, 100, 0, 0, 0, true, {0.3f, 0.6f, 0.1f, 0.8f}},        // no luma, no chroma: black, alpha kept
      {200, 100, 0, 100, 100, false, {0.5f, 0.25f, 0, 1}},        // values above 1 pass without the clamp
      {200, 100, 0, 100, 100, true, {0.5f, 0.25f, 0, 1}},         // and are clamped with it
      {80, 150, 90, 120, 50, true, {0.2f, 0.4f, 0.3f, 0.5f}},     // everything at once
      {200, 100, 0, 100, 100, true, {0.0005f, 0, 0, 0.0005f}},    // nearly transparent: copied
  };
  for (const Case& c : cases) {
    color->brightness.setValueAt(c.brightness, 0);
    color->contrast.setValueAt(c.contrast, 0);
    color->hue.setValueAt(c.hue, 0);
    color->luminance.setValueAt(c.luminance, 0);
    color->saturation.setValueAt(c.saturation, 0);
    color->saturate.value = c.saturate;
    const Rgba in = kvtest::quantize(c.in);
    Rgba expected = in;
    if (in[3] >= 0.001f) {
      const float contrast = float(c.contrast * 0.01), brightness = (float(c.brightness * 0.01) - 1.5f) * contrast + 0.5f;
      std::array<float, 3> rgb = {in[0] / in[3], in[1] / in[3], in[2] / in[3]};
      if (c.hue != 0 || c.luminance != 100 || c.saturation != 100) {
        const auto y = toYcc(rgb[0], rgb[1], rgb[2]);
        const float h = float(c.hue) * 0.017453292f, s = float(c.saturation * 0.01);
        rgb = fromYcc(y[0] * float(c.luminance * 0.01), (y[1] * std::cos(h) - y[2] * std::sin(h)) * s,
                      (y[1] * std::sin(h) + y[2] * std::cos(h)) * s);
      }
      float a = in[3];
      for (float& v : rgb) v = v * contrast + brightness;
      if (c.saturate) {
        for (float& v : rgb) v = std::clamp(v, 0.0f, 1.0f);
        a = std::clamp(a, 0.0f, 1.0f);
      }
      expected = {rgb[0] * a, rgb[1] * a, rgb[2] * a, a};
    }
    SCOPED_TRACE(testing::Message() << c.brightness << " " << c.contrast << " " << c.hue << " " << c.luminance << " "
                                    << c.saturation);
    const Rgba got = pixelThrough(*color, in);
    for (int k = 0; k < 4; ++k) {
      EXPECT_NEAR(got[k], kvtest::heldByFormat(expected[k]), kvtest::pictureTolerance(2e-3f)) << k;
    }
  }
}

// The gradient by shape, from the start colour (f 0) to the end colour (f 1), S the smooth step.
float gradient(int shape, float px, float py, float dirX, float dirY, float range) {
  const auto S = [](float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
  };
  const float along = px * dirX + py * dirY;
  switch (shape) {
    case 0: return 1 - S((along + range / 2) / range);
    case 1: return S(std::sqrt(px * px + py * py) / range);
    case 2: return 1 - S((range - (std::fabs(along) + std::fabs(-px * dirY + py * dirX))) / range);
    case 3: return 1 - S((range - std::fabs(along)) / range);
    default: return 0;
  }
}

// Each shape over an opaque image with "通常": white fading to no colour, so the image shows through by f.
TEST_F(ColorAdjustment, GradationShapesFollowTheirFormulas) {
  auto gradation = make<Effect::GradationFilter>(L"グラデーション");
  gradation->width.setValueAt(20, 0);
  gradation->angle.setValueAt(30, 0);
  gradation->centerX.setValueAt(3, 0);
  gradation->centerY.setValueAt(-2, 0);
  const Rgba back = {0.1f, 0.2f, 0.3f, 1};
  const float a = 30 * 0.017453292f;
  for (int shape = 0; shape < 4; ++shape) {
    SCOPED_TRACE(shape);
    gradation->shape.value = shape;
    const CpuImage out = kvtest::download(*filter(*gradation, CpuImage(40, 30, back).upload()));
    for (auto [x, y] : {std::pair{0u, 0u}, {20u, 15u}, {23u, 13u}, {30u, 5u}, {10u, 25u}, {39u, 29u}, {27u, 9u}}) {
      const float px = x + 0.5f - (20 + 3), py = y + 0.5f - (15 - 2);
      const float f = gradient(shape, px, py, std::sin(a), -std::cos(a), shape == 0 ? 21.0f : 20.0f);
      const float g = 1 - f;  // white x (1 - f) with alpha 1 - f, drawn over
      const Rgba expected = {g + back[0] * f, g + back[1] * f, g + back[2] * f, 1};
      EXPECT_TRUE(kvtest::near(out.at(x, y), expected)) << x << ", " << y;
    }
  }
}

// The blend modes compose the gradient with a copy of the image; the result, times the strength, is drawn over it.
TEST_F(ColorAdjustment, GradationBlendModesComposeWithTheImage) {
  auto gradation = make<Effect::GradationFilter>(L"グラデーション");
  gradation->startColor.setColor(255, 128, 0);
  gradation->strength.setValueAt(80, 0);
  const Rgba d = {0.2f, 0.5f, 0.7f, 1};
  // At the centre of the linear gradient f = 0.5: the source is the start colour at alpha 0.5.
  const float a = 0.5f;
  const Rgba src = {1 * a, kvtest::quantize(128 / 255.0f) * a, 0, a};
  const auto luma = [](const Rgba& c) { return toYcc(c[0], c[1], c[2]); };
  for (int mode = 0; mode <= 12; ++mode) {
    SCOPED_TRACE(mode);
    gradation->blend.value = mode;
    std::array<float, 3> C{};
    const float s[3] = {src[0], src[1], src[2]};
    for (int k = 0; k < 3; ++k) {
      const float dm = d[k] * a;
      switch (mode) {
        case 1: C[k] = s[k] + dm; break;
        case 2: C[k] = dm - s[k]; break;
        case 3: C[k] = s[k] * d[k]; break;
        case 4: C[k] = s[k] + d[k] * (a - s[k]); break;
        case 5: C[k] = d[k] < 0.5f ? 2 * s[k] * d[k] : 2 * (s[k] + d[k] * (a - s[k])) - a; break;
        case 6: C[k] = std::max(s[k], dm); break;
        case 7: C[k] = std::min(s[k], dm); break;
        case 10: C[k] = std::clamp(s[k] + dm - a, 0.0f, a); break;
        case 11: C[k] = std::clamp(2 * s[k] + dm - a, 0.0f, a); break;
        case 12: C[k] = std::fabs(dm - s[k]); break;
        default: C[k] = s[k]; break;
      }
    }
    const Rgba dm = {d[0] * a, d[1] * a, d[2] * a, 1};
    if (mode == 8) { const auto ys = luma(src), yd = luma(dm); C = fromYcc(ys[0], yd[1], yd[2]); }
    if (mode == 9) { const auto ys = luma(src), yd = luma(dm); C = fromYcc(yd[0], ys[1], ys[2]); }
    const float alpha = 0.8f;
    Rgba expected;
    for (int k = 0; k < 3; ++k) expected[k] = C[k] * alpha + d[k] * (1 - a * alpha);
    expected[3] = 1;
    const CpuImage out = kvtest::download(*filter(*gradation, CpuImage(4, 41, d).upload()));
    // Row 20 is the centre of the 101-pixel ramp (f = 0.5).
    ASSERT_FLOAT_EQ(gradient(0, -0.5f, 0, 0, -1, 101), 0.5f);
    // As the image holds it: an 8-bit image keeps 0..1 only.
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(out.at(1, 20)[k], kvtest::quantize(expected[k]), 0.02f) << k;
  }
}

// Without an end colour the gradient fades to transparent; it paints only where the image is opaque.
TEST_F(ColorAdjustment, GradationFadesToNothingAndPaintsOnlyTheOpaquePart) {
  auto gradation = make<Effect::GradationFilter>(L"グラデーション");
  const CpuImage image = CpuImage::from(8, 200, [](uint32_t x, uint32_t) {
    return x < 4 ? Rgba{0.2f, 0.4f, 0.6f, 1} : Rgba{0, 0, 0, 0};
  });
  const CpuImage out = kvtest::download(*filter(*gradation, image.upload()));
  EXPECT_TRUE(kvtest::near(out.at(1, 0), {1, 1, 1, 1}));        // the top takes the start colour
  EXPECT_TRUE(kvtest::near(out.at(1, 199), image.at(1, 199)));  // the bottom keeps the image
  EXPECT_TRUE(kvtest::near(out.at(6, 0), {0, 0, 0, 0}));        // nothing where the image is clear
}

// Toward one colour in YCbCr: all of it at strength 100, or only its colour difference with the luma kept.
TEST_F(ColorAdjustment, MonochromePullsTowardItsColour) {
  auto mono = make<Effect::MonochromeFilter>(L"単色化");
  mono->color.setColor(255, 0, 0);
  const Rgba c = kvtest::quantize(Rgba{0.1f, 0.3f, 0.2f, 0.5f});
  const auto round = [](const std::array<float, 3>& y) { return fromYcc(y[0], y[1], y[2]); };
  const auto red = toYcc(1, 0, 0), own = toYcc(c[0], c[1], c[2]);
  mono->strength.setValueAt(0, 0);
  const auto same = round(own);
  EXPECT_TRUE(kvtest::near(pixelThrough(*mono, c), {same[0], same[1], same[2], c[3]}));
  mono->strength.setValueAt(100, 0);
  const auto kept = round({own[0], red[1] * c[3], red[2] * c[3]});
  EXPECT_TRUE(kvtest::near(pixelThrough(*mono, c), {kept[0], kept[1], kept[2], c[3]}));
  mono->keepLuma.value = false;
  const auto all = round({red[0] * c[3], red[1] * c[3], red[2] * c[3]});
  EXPECT_TRUE(kvtest::near(pixelThrough(*mono, c), {all[0], all[1], all[2], c[3]}));
}

// Red becomes green (its luma in proportion), blue far from the range keeps its colour; without a source colour
// the image passes.
TEST_F(ColorAdjustment, ColorChangeReplacesOneColourRange) {
  auto change = make<Effect::ColorChangeFilter>(L"特定色域変換");
  const CpuImage image = CpuImage::from(6, 2, [](uint32_t x, uint32_t) {
    return x < 3 ? Rgba{1, 0, 0, 1} : Rgba{0, 0, 1, 1};
  });
  Holder input = image.upload();
  const Media::ResourceBuffer* pointer = input.get();
  EXPECT_EQ(filter(*change, std::move(input)).get(), pointer);
  change->before.setColor(255, 0, 0);
  change->after.setColor(0, 255, 0);
  change->boundary.setValueAt(0, 0);
  const CpuImage out = kvtest::download(*filter(*change, image.upload()));
  const auto green = toYcc(0, 1, 0), blue = toYcc(0, 0, 1);
  const auto g = fromYcc(green[0], green[1], green[2]), b = fromYcc(blue[0], blue[1], blue[2]);
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(out.at(0, 0)[k], g[k], 3e-3) << k;
    EXPECT_NEAR(out.at(5, 1)[k], b[k], 3e-3) << k;
  }
}

}  // namespace
