#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "effect/EffectItemSelect.h"
#include "effects/output/SimpleOutput.h"
#include "effects/output/VideoOutput.h"
#include "effects/RenderTestSupport.h"
#include "support/TestEnv.h"

namespace {

using kvtest::Rgba;
using ObjectOutput = kvtest::ObjectRenderTest;

Rgba premultiplied(const Rgba& c) { return {c[0] * c[3], c[1] * c[3], c[2] * c[3], c[3]}; }

// The composition of a premultiplied source s (alpha a) over a premultiplied frame pixel d, by blend mode, scaled
// by the object's alpha and drawn "over": the formulas of the modes written out on their own.
Rgba composed(int mode, const Rgba& s, const Rgba& d, float alpha = 1) {
  const float a = s[3];
  const auto luma = [](const float c[3]) { return 0.299f * c[0] + 0.587f * c[1] + 0.114f * c[2]; };
  const auto cb = [](const float c[3]) { return -0.169f * c[0] - 0.331f * c[1] + 0.5f * c[2]; };
  const auto cr = [](const float c[3]) { return 0.5f * c[0] - 0.419f * c[1] - 0.081f * c[2]; };
  const auto rgb = [](float y, float b, float r, float out[3]) {
    out[0] = y + 1.402f * r;
    out[1] = y - 0.344f * b - 0.714f * r;
    out[2] = y + 1.772f * b;
  };
  float S[3] = {s[0], s[1], s[2]}, Dm[3], C[3];
  for (int k = 0; k < 3; ++k) Dm[k] = d[k] * a;
  switch (mode) {
    case 8: rgb(luma(S), cb(Dm), cr(Dm), C); break;
    case 9: rgb(luma(Dm), cb(S), cr(S), C); break;
    default:
      for (int k = 0; k < 3; ++k) {
        const float sk = S[k], dk = d[k];
        switch (mode) {
          case 1: C[k] = sk + dk * a; break;
          case 2: C[k] = dk * a - sk; break;
          case 3: C[k] = sk * dk; break;
          case 4: C[k] = sk + dk * (a - sk); break;
          case 5: C[k] = dk < 0.5f ? 2 * sk * dk : 2 * (sk + dk * (a - sk)) - a; break;
          case 6: C[k] = std::max(sk, dk * a); break;
          case 7: C[k] = std::min(sk, dk * a); break;
          case 10: C[k] = std::clamp(sk + dk * a - a, 0.0f, a); break;
          case 11: C[k] = std::clamp(2 * sk + dk * a - a, 0.0f, a); break;
          case 12: C[k] = std::fabs(dk * a - sk); break;
          default: C[k] = sk; break;
        }
      }
  }
  const float cover = a * alpha;
  return {C[0] * alpha + d[0] * (1 - cover), C[1] * alpha + d[1] * (1 - cover), C[2] * alpha + d[2] * (1 - cover),
          cover + d[3] * (1 - cover)};
}

// Against the value as the frame holds it: an 8-bit frame keeps 0..1 only.
void expectNear(const Rgba& actual, const Rgba& expected, float tolerance = 2e-3f) {
  for (int k = 0; k < 4; ++k) {
    EXPECT_NEAR(actual[k], kvtest::quantize(expected[k]), kvtest::pictureTolerance(tolerance)) << "channel " << k;
  }
}

// The run's working format reaches the GPU service through the settings, as a user's system.conf gives it, and
// the object's own image is made in it: a second run in 8 bits really draws in 8 bits.
TEST_F(ObjectOutput, TheRunsWorkingFormatIsTheOneTheProductDrawsIn) {
  const int asked = kvtest::testPixelFormat();
  EXPECT_EQ(service->pixelFormat, asked != 0 ? asked : 10);
  auto o = object({L"標準描画"});
  source(o).set(8, 8, {1, 0, 0, 1});
  auto frame = kvtest::frameOf(64, 36, {0, 0, 0, 1});
  Render::VideoRenderContext context = contextOf(o, *frame);
  Effect::EffectBase::ImageHolder image;
  EXPECT_EQ(o->effects.front()->inputVideo(image, context)->format, service->pixelFormat);
}

// Every blend mode, for a translucent source over an opaque and over a translucent backdrop, matches its formula.
TEST_F(ObjectOutput, BlendModesComposeByTheirFormulas) {
  const Rgba straight = {0.6f, 0.3f, 0.1f, 0.5f};
  const Rgba backdrops[] = {{0.2f, 0.7f, 0.9f, 1.0f}, premultiplied({0.8f, 0.4f, 0.3f, 0.6f})};
  auto o = object({L"標準描画"});
  source(o).set(64, 36, straight);
  auto& blend = effect<Effect::VideoOutput>(o, 1).blend;
  for (const Rgba& backdrop : backdrops) {
    for (int mode = 0; mode <= 12; ++mode) {
      SCOPED_TRACE(testing::Message() << "mode " << mode << " backdrop alpha " << backdrop[3]);
      blend.value = mode;
      auto frame = kvtest::frameOf(64, 36, backdrop);
      draw(o, *frame);
      const auto pixels = kvtest::readPixels(*frame);
      const Rgba expected = composed(mode, premultiplied(straight), kvtest::quantize(backdrop));
      expectNear(pixels.at(10, 10), expected);
      expectNear(pixels.at(63, 35), expected);
    }
  }
}

// Blend values the object shaders do not know are drawn as normal blending: 20 and above from a script, and a
// value beyond 23 is clamped by the view first.
TEST_F(ObjectOutput, BlendValuesBeyondTheModesDrawNormally) {
  const Rgba straight = {0.6f, 0.3f, 0.1f, 0.5f};
  const Rgba backdrop = {0.2f, 0.7f, 0.9f, 1.0f};
  auto o = object({L"標準描画"});
  source(o).set(64, 36, straight);
  for (int32_t value : {20, 23, 99, -5}) {
    SCOPED_TRACE(value);
    auto frame = kvtest::frameOf(64, 36, backdrop);
    auto context = contextOf(o, *frame);
    context.transform.blendMode = value;  // an earlier effect's; the item's 0 keeps it
    EXPECT_EQ(context.getOutputView().transform.blendMode, value);
    context.renderObject();
    expectNear(kvtest::readPixels(*frame).at(5, 5), composed(0, premultiplied(straight), backdrop));
  }
}

// The output's own items place the object: position, scale, aspect, rotation and transparency.
TEST_F(ObjectOutput, PlacementItemsMoveScaleTurnAndFadeTheObject) {
  const Rgba red = {1, 0, 0, 1}, black = {0, 0, 0, 1};
  struct Case {
    const char* what;
    double x, zoom, aspect, rotation, transparency;
    uint32_t width, height;
    int inside[2], outside[2];
    float alpha;
  } cases[] = {
      {"moved", 10, 100, 0, 0, 0, 16, 16, {35, 18}, {33, 18}, 1},
      {"half size", 0, 50, 0, 0, 0, 32, 32, {32, 18}, {23, 18}, 1},     // 16 x 16 around the centre
      {"aspect 50", 0, 100, 50, 0, 0, 32, 16, {32, 18}, {23, 18}, 1},   // 16 wide
      {"aspect -50", 0, 100, -50, 0, 0, 16, 32, {32, 13}, {32, 9}, 1},  // 16 high
      {"quarter turn", 0, 100, 0, 90, 0, 32, 8, {32, 5}, {20, 18}, 1},  // 8 wide, 32 high
      {"transparent", 0, 100, 0, 0, 75, 16, 16, {32, 18}, {10, 10}, 0.25f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto o = object({L"標準描画"});
    source(o).set(c.width, c.height, red);
    auto& output = effect<Effect::VideoOutput>(o, 1);
    output.x.setValueAt(c.x, 0);
    output.zoom.setValueAt(c.zoom, 0);
    output.aspect.setValueAt(c.aspect, 0);
    output.rotationZ.setValueAt(c.rotation, 0);
    output.transparency.setValueAt(c.transparency, 0);
    auto frame = kvtest::frameOf(64, 36, black);
    draw(o, *frame);
    const auto pixels = kvtest::readPixels(*frame);
    expectNear(pixels.at(c.inside[0], c.inside[1]), {c.alpha, 0, 0, 1});
    expectNear(pixels.at(c.outside[0], c.outside[1]), black);
  }
}

// The basic effects change the context the output reads: scale and alpha multiply (two scales of 200 give four
// times the size), coordinates and rotation add.
TEST_F(ObjectOutput, BasicEffectsChangeThePlacementBeforeTheOutput) {
  const Rgba green = {0, 1, 0, 1}, black = {0, 0, 0, 1};
  auto o = object({L"標準描画", L"拡大率", L"拡大率", L"透明度", L"座標", L"回転"});
  source(o).set(4, 4, green);
  effect<Effect::EffectBase>(o, 4).items[0]->to<Effect::EffectItemNumber>().setValueAt(50, 0);  // 透明度 50
  auto& move = effect<Effect::EffectBase>(o, 5);
  move.items[0]->to<Effect::EffectItemNumber>().setValueAt(-20, 0);  // X
  move.items[1]->to<Effect::EffectItemNumber>().setValueAt(5, 0);    // Y
  for (int i : {2, 3}) effect<Effect::EffectBase>(o, i).items[0]->to<Effect::EffectItemNumber>().setValueAt(200, 0);
  effect<Effect::EffectBase>(o, 6).items[2]->to<Effect::EffectItemNumber>().setValueAt(180, 0);  // Z: upside down
  auto& output = effect<Effect::VideoOutput>(o, 1);
  output.transparency.setValueAt(50, 0);
  auto frame = kvtest::frameOf(64, 36, black);
  draw(o, *frame);
  const auto pixels = kvtest::readPixels(*frame);
  // 16 x 16 around (12, 23); alpha 0.5 x 0.5.
  expectNear(pixels.at(12, 23), {0, 0.25f, 0, 1});
  expectNear(pixels.at(8, 19), {0, 0.25f, 0, 1});
  expectNear(pixels.at(3, 23), black);
  expectNear(pixels.at(12, 14), black);
}

// Out-of-range placements give a defined picture: a collapsed object draws nothing, one a hundred times the
// frame covers it, huge angles stay finite and opacities outside 0..1 (or NaN) are limited.
TEST_F(ObjectOutput, ExtremePlacementsKeepThePictureFinite) {
  const Rgba blue = {0, 0, 1, 1}, backdrop = {0.5f, 0.5f, 0.5f, 1};
  struct Case {
    const char* what;
    float scale, rotation, alpha;
    bool covered;
  } cases[] = {
      {"scale 0", 0, 0, 1, false},
      {"100 times the frame", 100, 0, 1, true},
      {"1e9 degrees", 1, 1e9f, 1, false},
      {"alpha below 0", 1, 0, -3, false},
      {"alpha NaN", 1, 0, std::numeric_limits<float>::quiet_NaN(), false},
      {"alpha above 1", 1, 0, 7, true},
  };
  auto o = object({L"標準描画"});
  source(o).set(64, 36, blue);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto frame = kvtest::frameOf(64, 36, backdrop);
    auto context = contextOf(o, *frame);
    context.transform.sx = context.transform.sy = c.scale;
    context.transform.rz = c.rotation;
    context.transform.alpha = c.alpha;
    context.renderObject();
    const auto pixels = kvtest::readPixels(*frame);
    for (int y = 0; y < 36; y += 7) {
      for (int x = 0; x < 64; x += 9) {
        for (float v : pixels.at(x, y)) ASSERT_TRUE(std::isfinite(v) && v >= 0 && v <= 1) << x << "," << y;
      }
    }
    if (c.covered) expectNear(pixels.at(0, 0), blue);
    if (c.rotation == 0 && !c.covered) expectNear(pixels.at(32, 18), backdrop);
  }
}

// The simple output (and the standard one after an off-screen drawing) draws the image pixel for pixel at the
// offset of the position and centre, with transparency and blend mode.
TEST_F(ObjectOutput, PlainDrawingIsPixelAlignedAtThePositionAndCentre) {
  auto o = object({L"基本出力"});
  auto& image = source(o);
  image.set(16, 8, {0, 0.5f, 0, 1});
  image.pattern.setValueAt(1, 0);  // red = (x + 0.5) / 16
  auto frame = kvtest::frameOf(64, 36, {0, 0, 1, 1});
  auto context = contextOf(o, *frame);
  context.transform.x = 4;   // the image spans 28 .. 43 horizontally
  context.transform.cy = 2;  // and 12 .. 19 vertically (the centre offset moves the other way)
  context.transform.sx = 5;  // scale and rotation do not apply
  context.transform.rz = 30;
  context.renderObject();
  const auto pixels = kvtest::readPixels(*frame);
  expectNear(pixels.at(28, 12), {0.5f / 16, 0.5f, 0, 1});
  expectNear(pixels.at(43, 19), {15.5f / 16, 0.5f, 0, 1});
  expectNear(pixels.at(27, 15), {0, 0, 1, 1});
  expectNear(pixels.at(35, 20), {0, 0, 1, 1});

  auto& simple = effect<Effect::SimpleOutput>(o, 1);
  simple.blend.value = 3;  // multiply
  simple.transparency.setValueAt(50, 0);
  auto second = kvtest::frameOf(64, 36, {1, 1, 0.5f, 1});
  auto standard = object({L"標準描画"});  // leaves its own constants bound
  source(standard).set(2, 2, {1, 1, 0.5f, 1});
  draw(standard, *second);
  draw(o, *second);
  // Centred now: frame x 36 shows image x 12.
  expectNear(kvtest::readPixels(*second).at(36, 18), composed(3, {12.5f / 16, 0.5f, 0, 1}, {1, 1, 0.5f, 1}, 0.5f));
}

// A position beyond the pixel grid (NaN or infinite from a script, or just huge) draws nothing in the plain path.
TEST_F(ObjectOutput, PlainDrawingBeyondThePixelGridDrawsNothing) {
  const Rgba backdrop = {0, 0, 1, 1};
  auto o = object({L"基本出力"});
  source(o).set(16, 8, {1, 0, 0, 1});
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  const float positions[][2] = {{nan, 0}, {0, nan}, {inf, 0}, {-inf, -inf}, {3e9f, 0}, {0, -3e9f}};
  for (const auto& p : positions) {
    SCOPED_TRACE(testing::Message() << p[0] << ", " << p[1]);
    auto frame = kvtest::frameOf(64, 36, backdrop);
    auto context = contextOf(o, *frame);
    context.transform.x = p[0];
    context.transform.y = p[1];
    context.renderObject();
    const auto pixels = kvtest::readPixels(*frame);
    for (int y = 0; y < 36; y += 5) {
      for (int x = 0; x < 64; x += 7) expectNear(pixels.at(x, y), backdrop);
    }
  }
}

}  // namespace

namespace {

// Drawings by a given matrix: into an image, where blend values of 20 and above keep their meaning and are added
// onto the target (mode 20 of two opaque colours gives their mean); and into the frame, replacing what the image
// covers unless the blend state is kept.
TEST_F(ObjectOutput, DrawingsByMatrixKeepTheirBlendValueOrReplaceTheFrame) {
  auto o = object({L"標準描画"});
  auto& output = effect<Effect::VideoOutput>(o, 1);
  const Rgba target = {0.2f, 0.4f, 0.6f, 1}, image = {1, 0, 0, 1};
  Effect::OutputShaderEffect::DrawState state;
  for (int32_t blend : {0, 3, 20}) {
    SCOPED_TRACE(blend);
    auto canvas = kvtest::gpuImage(8, 8, target);
    auto source = kvtest::gpuImage(8, 8, image);
    state.blend = blend;
    output.drawObjectToBuffer(state, *canvas, *source, nullptr);
    const Rgba expected = blend == 20 ? Rgba{0.6f, 0.2f, 0.3f, 1} : composed(blend, image, target);
    expectNear(kvtest::readPixels(*canvas).at(4, 4), expected);
  }
  state.blend = 0;
  state.alpha = 0.5f;
  for (bool keep : {true, false}) {
    SCOPED_TRACE(keep);
    auto frame = kvtest::frameOf(8, 8, target);
    auto source = kvtest::gpuImage(8, 8, image);
    output.drawImageWithMatrix(state, *frame, *source, keep);
    expectNear(kvtest::readPixels(*frame).at(4, 4), keep ? composed(0, image, target, 0.5f) : Rgba{0.5f, 0, 0, 0.5f});
  }
}

}  // namespace
