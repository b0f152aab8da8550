#include <gtest/gtest.h>

#include <cmath>

#include "edit/EditService.h"
#include "effects/FilterTestSupport.h"
#include "effects/YccReference.h"
#include "effects/key/ChromaKeyFilter.h"
#include "effects/key/ColorKeyFilter.h"
#include "effects/key/EdgeFilter.h"
#include "effects/key/LuminanceKeyFilter.h"

namespace {

using kvtest::CpuImage;
using kvtest::Rgba;
using kvtest::toYcc;

class Keys : public kvtest::FilterTest {
 protected:
  // A green screen with a red square from (4, 3) to (9, 7).
  static CpuImage greenScreen() {
    return CpuImage::from(14, 11, [](uint32_t x, uint32_t y) {
      return x >= 4 && x <= 9 && y >= 3 && y <= 7 ? Rgba{1, 0, 0, 1} : Rgba{0, 1, 0, 1};
    });
  }
  template <class T>
  void expectUnchangedWithoutKey(T& effect) {
    Holder input = greenScreen().upload();
    const Media::ResourceBuffer* pointer = input.get();
    EXPECT_EQ(filter(effect, std::move(input)).get(), pointer);
  }
  // The share of the (2r + 1)^2 neighbourhood that is unkeyed, as the boundary correction of radius 1 weighs it.
  static float boundaryShare(int unkeyed) { return std::max(0.0f, 1 + (unkeyed / 9.0f - 1)); }
};

// The screen goes, the square stays; with boundary correction the hole eats a pixel into the square: an edge
// pixel keeps 6/9 of itself, a corner 4/9.
TEST_F(Keys, ChromaKeyClearsTheScreenAndEatsIntoItsBoundary) {
  auto chroma = make<Effect::ChromaKeyFilter>(L"クロマキー");
  expectUnchangedWithoutKey(*chroma);
  chroma->key.setColor(0, 255, 0);
  chroma->boundary.setValueAt(0, 0);
  CpuImage out = kvtest::download(*filter(*chroma, greenScreen().upload()));
  EXPECT_TRUE(kvtest::near(out.at(0, 0), {0, 0, 0, 0}));
  EXPECT_TRUE(kvtest::near(out.at(4, 3), {1, 0, 0, 1}));
  EXPECT_TRUE(kvtest::near(out.at(6, 5), {1, 0, 0, 1}));
  chroma->boundary.setValueAt(1, 0);
  out = kvtest::download(*filter(*chroma, greenScreen().upload()));
  EXPECT_TRUE(kvtest::near(out.at(6, 5), {1, 0, 0, 1}));
  const float edge = boundaryShare(6), corner = boundaryShare(4);
  EXPECT_TRUE(kvtest::near(out.at(6, 3), {edge, 0, 0, edge}));
  EXPECT_TRUE(kvtest::near(out.at(4, 3), {corner, 0, 0, corner}));
  EXPECT_TRUE(kvtest::near(out.at(3, 3), {0, 0, 0, 0}));
}

// A pale green of the key's hue at half its saturation lies 0.067 beyond the saturation range: its alpha is
// 8 x that. Transparency correction weighs it further by its chroma distance (0.5); colour correction pushes
// its colour difference away from the key, to grey here.
TEST_F(Keys, ChromaKeyCorrectionsWeighNearKeyColours) {
  auto chroma = make<Effect::ChromaKeyFilter>(L"クロマキー");
  chroma->key.setColor(0, 255, 0);
  chroma->boundary.setValueAt(0, 0);
  const Rgba pale = {0.5f, 1, 0.5f, 1};
  const auto key = toYcc(0, 1, 0), p = toYcc(pale[0], pale[1], pale[2]);
  const float keyS = std::hypot(key[1], key[2]), s = std::hypot(p[1], p[2]);
  const float alpha = std::min(1.0f, 8 * (std::fabs(s - keyS) - 96 * keyS / 256));
  const auto through = [&] { return kvtest::download(*filter(*chroma, CpuImage(3, 3, pale).upload())).at(1, 1); };
  Rgba got = through();
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(got[k], pale[k] * alpha, kvtest::pictureTolerance(3e-3f)) << k;
  chroma->correctTransparency.value = true;
  got = through();
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(got[k], pale[k] * alpha * 0.5f, kvtest::pictureTolerance(3e-3f)) << k;
  chroma->correctTransparency.value = false;
  chroma->correctColor.value = true;
  got = through();
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[k], p[0] * alpha, kvtest::pictureTolerance(3e-3f)) << k;
  EXPECT_NEAR(got[3], alpha, kvtest::pictureTolerance(3e-3f));
  // A grey key has almost no saturation range: grey goes nearly clear, the red square stays.
  chroma->correctColor.value = false;
  chroma->key.setColor(128, 128, 128);
  const CpuImage grey = kvtest::download(*filter(*chroma, CpuImage::from(4, 1, [](uint32_t x, uint32_t) {
                                                   return x < 2 ? Rgba{0.5f, 0.5f, 0.5f, 1} : Rgba{1, 0, 0, 1};
                                                 }).upload()));
  EXPECT_LT(grey.at(0, 0)[3], 0.01f);
  EXPECT_TRUE(kvtest::near(grey.at(3, 0), {1, 0, 0, 1}));
}

TEST_F(Keys, LuminanceKeyModesByLuma) {
  auto lumakey = make<Effect::LuminanceKeyFilter>(L"ルミナンスキー");
  // Reference 0.5, range 0.125.
  const float lumas[] = {0.3f, 0.45f, 0.5f, 0.55f, 0.7f};
  const float expected[6][5] = {
      {0, 0.6f, 1, 1, 1},     // dark parts clear
      {1, 1, 1, 0.6f, 0},     // bright parts clear
      {0, 0.6f, 1, 0.6f, 0},  // both
      {0, 1, 1, 1, 0},        // both, hard
      {1, 0.4f, 0, 0.4f, 1},  // the reference band clear
      {1, 0, 0, 0, 1},        // the band, hard
  };
  const CpuImage image = CpuImage::from(5, 1, [&](uint32_t x, uint32_t) {
    return Rgba{lumas[x] * 0.5f, lumas[x] * 0.5f, lumas[x] * 0.5f, 0.5f};
  });
  for (int mode = 0; mode < 6; ++mode) {
    lumakey->mode.value = mode;
    const CpuImage out = kvtest::download(*filter(*lumakey, image.upload()));
    for (uint32_t x = 0; x < 5; ++x) {
      // The key reads the luma of the colour as stored: an 8-bit premultiplied colour moves it, and the ramp's
      // slope (1 / 0.125) carries that into alpha.
      const Rgba held = kvtest::quantize(image.at(x, 0));
      const float shift = held[3] * 8 * std::fabs(held[0] / held[3] - lumas[x]);
      EXPECT_NEAR(out.at(x, 0)[3], held[3] * expected[mode][x], kvtest::pictureTolerance(2e-3f, 1) + shift)
          << "mode " << mode << " luma " << lumas[x];
    }
  }
}

// The colour key's box: inside on all three of Y, Cb and Cr is cleared; boundary correction eats into the rest.
TEST_F(Keys, ColorKeyClearsTheBoxAroundItsColour) {
  auto colorKey = make<Effect::ColorKeyFilter>(L"カラーキー");
  expectUnchangedWithoutKey(*colorKey);
  colorKey->key.setColor(0, 255, 0);
  colorKey->boundary.setValueAt(0, 0);
  CpuImage image = greenScreen();
  image.at(0, 0) = {0.05f, 1, 0.05f, 1};   // inside the box
  image.at(13, 0) = {0, 0.7f, 0, 1};       // luma 0.18 away: outside
  CpuImage out = kvtest::download(*filter(*colorKey, image.upload()));
  EXPECT_TRUE(kvtest::near(out.at(0, 0), {0, 0, 0, 0}));
  EXPECT_TRUE(kvtest::near(out.at(1, 1), {0, 0, 0, 0}));
  EXPECT_TRUE(kvtest::near(out.at(13, 0), {0, 0.7f, 0, 1}));
  EXPECT_TRUE(kvtest::near(out.at(4, 3), {1, 0, 0, 1}));
  colorKey->boundary.setValueAt(1, 0);
  out = kvtest::download(*filter(*colorKey, greenScreen().upload()));
  const float edge = boundaryShare(6), corner = boundaryShare(4);
  EXPECT_TRUE(kvtest::near(out.at(6, 3), {edge, 0, 0, edge}));
  EXPECT_TRUE(kvtest::near(out.at(4, 3), {corner, 0, 0, corner}));
  EXPECT_TRUE(kvtest::near(out.at(6, 5), {1, 0, 0, 1}));
}

// Prewitt edges: a step of 0.4 gives 3 x 0.4 on both columns beside it; a flat image gives nothing, or, with a
// negative threshold, the colour times |threshold| x strength.
TEST_F(Keys, EdgeExtractionFollowsThePrewittOperator) {
  auto edge = make<Effect::EdgeFilter>(L"エッジ抽出");
  edge->strength.setValueAt(50, 0);
  const CpuImage step = CpuImage::from(10, 5, [](uint32_t x, uint32_t) {
    return x < 5 ? Rgba{0.2f, 0.2f, 0.2f, 1} : Rgba{0.6f, 0.6f, 0.6f, 1};
  });
  CpuImage out = kvtest::download(*filter(*edge, step.upload()));
  EXPECT_TRUE(kvtest::near(out.at(4, 2), {0.6f, 0.6f, 0.6f, 0.6f}));
  EXPECT_TRUE(kvtest::near(out.at(5, 0), {0.6f, 0.6f, 0.6f, 0.6f}));
  EXPECT_TRUE(kvtest::near(out.at(3, 2), {0, 0, 0, 0}));
  // Colour edges add the magnitudes of Y, Cb and Cr: red beside blue.
  edge->luminance.value = false;
  edge->strength.setValueAt(10, 0);
  const CpuImage redBlue = CpuImage::from(6, 3, [](uint32_t x, uint32_t) {
    return x < 3 ? Rgba{1, 0, 0, 1} : Rgba{0, 0, 1, 1};
  });
  const auto r = toYcc(1, 0, 0), b = toYcc(0, 0, 1);
  float m = 0;
  for (int k = 0; k < 3; ++k) m += 3 * std::fabs(b[k] - r[k]);
  out = kvtest::download(*filter(*edge, redBlue.upload()));
  EXPECT_NEAR(out.at(2, 1)[3], std::min(1.0f, m * 0.1f), 2e-3);
  // Alpha edges.
  edge->alpha.value = true;
  const CpuImage half = CpuImage::from(6, 3, [](uint32_t x, uint32_t) {
    return x < 3 ? Rgba{0, 0, 0, 0} : Rgba{0.5f, 0.5f, 0.5f, 0.5f};
  });
  out = kvtest::download(*filter(*edge, half.upload()));
  EXPECT_NEAR(out.at(3, 1)[3], 0.5f * std::min(1.0f, 1.5f * 0.1f), 2e-3);
  EXPECT_EQ(out.at(2, 1)[3], 0.0f);  // fully transparent pixels draw nothing
  // Flat: nothing, or the threshold's share of the colour.
  edge->alpha.value = false;
  edge->luminance.value = true;
  edge->strength.setValueAt(100, 0);
  const CpuImage flat(6, 4, {0.3f, 0.3f, 0.3f, 1});
  EXPECT_TRUE(kvtest::near(kvtest::download(*filter(*edge, flat.upload())).at(2, 2), {0, 0, 0, 0}));
  edge->threshold.setValueAt(-10, 0);
  EXPECT_TRUE(kvtest::near(kvtest::download(*filter(*edge, flat.upload())).at(2, 2), {0.1f, 0.1f, 0.1f, 0.1f}));
}

// The two edge checks are a pair: turning one on turns the other off.
TEST_F(Keys, EdgeChecksActAsAPair) {
  auto edge = make<Effect::EdgeFilter>(L"エッジ抽出");
  EXPECT_TRUE(edge->luminance.value);
  edge->alpha.value = true;
  edge->notifyItemEdit(nullptr, nullptr, edge, edge->alpha);
  EXPECT_TRUE(edge->alpha.value);
  EXPECT_FALSE(edge->luminance.value);
  edge->luminance.value = true;
  edge->notifyItemEdit(nullptr, nullptr, edge, edge->luminance);
  EXPECT_TRUE(edge->luminance.value);
  EXPECT_FALSE(edge->alpha.value);
  Effect::EffectEvent other;
  other.code = Effect::EffectEvent::kFileGiven;
  EXPECT_FALSE(edge->itemEvent(other));
}

}  // namespace
