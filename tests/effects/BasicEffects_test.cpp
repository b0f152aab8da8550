/*
 * Tests the area expansion and inversion effects by running their video filter on small GPU images
 * and reading the pixels back. The fixture's filter builds a drawn object that ends at frame 10
 * and a render context for a chosen frame, so animated items are evaluated at that frame. An
 * effect with nothing to do may hand back the input holder itself, and the tests check this by
 * comparing pointers. Colour checks compare all four channels within a shared picture tolerance.
 */
#include <gtest/gtest.h>

#include "effect/EffectItemCheck.h"
#include "effects/RenderTestSupport.h"
#include "effects/basic/BasicExpand.h"
#include "effects/basic/BasicInvert.h"

namespace {

using kvtest::Rgba;
using Holder = Effect::EffectBase::ImageHolder;

void expectNear(const Rgba& actual, const Rgba& expected) {
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(actual[k], expected[k], kvtest::pictureTolerance(2e-3f)) << "channel " << k;
}

// A 3 x 2 image whose pixels differ: red rises along x, green along y.
Rgba patternAt(uint32_t x, uint32_t y) { return {0.25f * (x + 1), 0.5f * y, 0.125f, 1}; }

class BasicEffects : public kvtest::ObjectRenderTest {
 protected:
  // Returns whatever filterVideo places in the result holder. The 4 x 4 target frame does not set
  // the result's size, since the expansion below returns 6 x 3.
  Holder filter(Effect::EffectBase& effect, Holder image, int32_t frame = 0) {
    auto o = object({L"標準描画"});
    o->end = 10;
    auto target = kvtest::frameOf(4, 4, {0, 0, 0, 0});
    auto context = contextOf(o, *target, frame);
    Holder result;
    effect.filterVideo(result, context, std::move(image));
    return result;
  }
};

TEST_F(BasicEffects, ExpansionAddsTransparentOrRepeatedMargins) {
  auto expand = std::dynamic_pointer_cast<Effect::BasicExpand>(registry->createEffect(L"領域拡張"));
  expand->top.setValueAt(1, 0);
  expand->left.setValueAt(2, 0);
  expand->right.setValueAt(1, 0);
  for (bool fill : {false, true}) {
    SCOPED_TRACE(fill);
    expand->fill.value = fill;
    Holder out = filter(*expand, kvtest::gpuImage(3, 2, patternAt));
    // Width is 2 + 3 + 1 = 6 and height is 1 + 2 = 3, with the bottom margin staying 0. Source
    // pixel (0, 0) therefore lands at (2, 1), shifted by the left and top margins.
    ASSERT_EQ(out->width, 6u);
    ASSERT_EQ(out->height, 3u);
    const auto pixels = kvtest::readPixels(*out);
    expectNear(pixels.at(2, 1), patternAt(0, 0));
    expectNear(pixels.at(4, 2), patternAt(2, 1));
    // The corners lie in the margins: with fill they repeat the nearest edge pixel, and without it
    // they stay transparent.
    expectNear(pixels.at(0, 0), fill ? patternAt(0, 0) : Rgba{0, 0, 0, 0});
    expectNear(pixels.at(5, 2), fill ? patternAt(2, 1) : Rgba{0, 0, 0, 0});
  }
}

// Margins are rounded: a movement that brings them to 0.4 at a frame leaves the image as it is; 0.5 adds a pixel.
TEST_F(BasicEffects, ExpansionRoundsMarginsThatAMovementBrings) {
  auto expand = std::dynamic_pointer_cast<Effect::BasicExpand>(registry->createEffect(L"領域拡張"));
  expand->bottom.fromString("0,1,直線移動,0");  // 0 at frame 0, 1 at frame 10
  Holder image = kvtest::gpuImage(3, 2, patternAt);
  const Media::ResourceBuffer* original = image.get();
  Holder same = filter(*expand, std::move(image), 4);
  // The matching pointer shows that a margin which rounds to 0 returns the input holder itself
  // rather than a new image.
  EXPECT_EQ(same.get(), original);
  Holder grown = filter(*expand, kvtest::gpuImage(3, 2, patternAt), 5);
  EXPECT_EQ(grown->height, 3u);
}

TEST_F(BasicEffects, InversionFlipsThenInvertsColourThenAlpha) {
  auto invert = std::dynamic_pointer_cast<Effect::BasicInvert>(registry->createEffect(L"反転"));
  // Nothing checked: the same image passes.
  Holder image = kvtest::gpuImage(3, 2, patternAt);
  const Media::ResourceBuffer* original = image.get();
  EXPECT_EQ(filter(*invert, std::move(image)).get(), original);

  // Both flips turn the image by 180 degrees.
  invert->horizontal.value = invert->vertical.value = true;
  auto pixels = kvtest::readPixels(*filter(*invert, kvtest::gpuImage(3, 2, patternAt)));
  // With both flips, pixel (x, y) takes source (2 - x, 1 - y), so (0, 0) gets (2, 1).
  expectNear(pixels.at(0, 0), patternAt(2, 1));
  expectNear(pixels.at(2, 0), patternAt(0, 1));
  invert->vertical.value = false;
  pixels = kvtest::readPixels(*filter(*invert, kvtest::gpuImage(3, 2, patternAt)));
  expectNear(pixels.at(0, 1), patternAt(2, 1));
  invert->horizontal.value = false;

  // Luma inverted on the straight colour, chroma kept or negated; nearly transparent pixels untouched.
  const auto ycc = [](const Rgba& c) {
    return std::array<float, 3>{0.299f * c[0] + 0.587f * c[1] + 0.114f * c[2],
                                -0.169f * c[0] - 0.331f * c[1] + 0.5f * c[2], 0.5f * c[0] - 0.419f * c[1] - 0.081f * c[2]};
  };
  const auto rgb = [](float y, float cb, float cr, float a) {
    return Rgba{(y + 1.402f * cr) * a, (y - 0.344f * cb - 0.714f * cr) * a, (y + 1.772f * cb) * a, a};
  };
  const Rgba straight = {0.6f, 0.3f, 0.2f, 0.8f};
  const auto image2 = [&](uint32_t x, uint32_t) {
    // Pixel 0 is the straight colour premultiplied by alpha 0.8 (0.6 x 0.8 = 0.48). Pixel 1 is
    // fully transparent and shows both the untouched and the turned-white cases.
    return x == 0 ? Rgba{0.48f, 0.24f, 0.16f, 0.8f} : Rgba{0, 0, 0, 0};
  };
  // For example, luma is 0.299 x 0.6 + 0.587 x 0.3 + 0.114 x 0.2 = about 0.378, so the luma case
  // expects about 0.622 before premultiplying by 0.8.
  const auto c = ycc(straight);
  struct Case {
    bool luma, hue, alpha;
    Rgba first, second;
  } cases[] = {
      {true, false, false, rgb(1 - c[0], c[1], c[2], 0.8f), {0, 0, 0, 0}},
      {false, true, false, rgb(c[0], -c[1], -c[2], 0.8f), {0, 0, 0, 0}},
      {true, true, false, rgb(1 - c[0], -c[1], -c[2], 0.8f), {0, 0, 0, 0}},
      {false, false, true, {0.12f, 0.06f, 0.04f, 0.2f}, {1, 1, 1, 1}},
      // Colour first, then alpha: the transparent pixel becomes white last (alpha first would make it black).
      {true, false, true, rgb(1 - c[0], c[1], c[2], 0.2f), {1, 1, 1, 1}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(testing::Message() << k.luma << k.hue << k.alpha);
    invert->luma.value = k.luma;
    invert->hue.value = k.hue;
    // The alpha-only row keeps the straight colour and sets alpha to 1 - 0.8 = 0.2, giving 0.6 x
    // 0.2 = 0.12 in red.
    invert->transparency.value = k.alpha;
    pixels = kvtest::readPixels(*filter(*invert, kvtest::gpuImage(2, 1, image2)));
    expectNear(pixels.at(0, 0), k.first);
    expectNear(pixels.at(1, 0), k.second);
  }
}

}  // namespace
