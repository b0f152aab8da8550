#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "effect/anchor/AnchorEvent.h"
#include "effect/anchor/AnchorList.h"
#include "effects/FilterRunSupport.h"
#include "effects/clip/AngleClipFilter.h"
#include "effects/clip/ClipFilter.h"
#include "effects/clip/LineClipFilter.h"
#include "effects/clip/MaskFilter.h"
#include "media/decode/ImageService.h"
#include "media/resource/TransitionList.h"
#include "system/FileName.h"

namespace {

using kvtest::Rgba;
using Holder = Effect::EffectBase::ImageHolder;

// Half-float pictures within 2e-3; two steps where the working format is 8-bit.
float tolerance() { return kvtest::pictureTolerance(2e-3f); }

using kvtest::smooth;
float radians(float degrees) { return degrees * 0.017453292f; }

// A pattern whose pixels all differ, premultiplied, so that a crop shows which pixels it kept.
Rgba patternAt(uint32_t x, uint32_t y) { return {x / 16.0f, y / 16.0f, 0.25f, 1}; }
Rgba white(uint32_t, uint32_t) { return {1, 1, 1, 1}; }
Rgba scaled(float a) { return {a, a, a, a}; }

class ClipFilters : public kvtest::FilterRunTest {};

TEST_F(ClipFilters, CroppingKeepsTheInnerRectangle) {
  auto clip = make<Effect::ClipFilter>(L"クリッピング");
  struct Case {
    int top, bottom, left, right;
  } cases[] = {{2, 0, 0, 0}, {0, 3, 0, 0}, {0, 0, 4, 0}, {0, 0, 0, 5}, {1, 2, 3, 4}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.top << " " << k.bottom << " " << k.left << " " << k.right);
    clip->top.setValueAt(k.top, 0);
    clip->bottom.setValueAt(k.bottom, 0);
    clip->left.setValueAt(k.left, 0);
    clip->right.setValueAt(k.right, 0);
    Holder out = run(*clip, kvtest::gpuImage(12, 8, patternAt));
    ASSERT_TRUE(out);
    EXPECT_EQ(out->width, 12u - k.left - k.right);
    EXPECT_EQ(out->height, 8u - k.top - k.bottom);
    kvtest::expectPixels(*out, [&](uint32_t x, uint32_t y) { return patternAt(x + k.left, y + k.top); }, tolerance());
    // The part that remains keeps its place: the centre moves by half the difference of the margins.
    EXPECT_FLOAT_EQ(context->transform.cx, -(k.left - k.right) * 0.5f);
    EXPECT_FLOAT_EQ(context->transform.cy, -(k.top - k.bottom) * 0.5f);
  }
  clip->keepCenter.value = true;
  Holder out = run(*clip, kvtest::gpuImage(12, 8, patternAt));
  EXPECT_EQ(context->transform.cx, 0.0f);
  EXPECT_EQ(context->transform.cy, 0.0f);
}

TEST_F(ClipFilters, CroppingNothingHandsTheImageOnAndCroppingEverythingDrawsNothing) {
  auto clip = make<Effect::ClipFilter>(L"クリッピング");
  Holder image = kvtest::gpuImage(12, 8, patternAt);
  const Media::ResourceBuffer* original = image.get();
  EXPECT_EQ(run(*clip, std::move(image)).get(), original);

  struct Case {
    int top, bottom, left, right;
  } gone[] = {{0, 0, 6, 6}, {4, 4, 0, 0}, {0, 0, 4000, 0}, {4000, 4000, 4000, 4000}, {8, 0, 0, 0}};
  for (const Case& k : gone) {
    clip->top.setValueAt(k.top, 0);
    clip->bottom.setValueAt(k.bottom, 0);
    clip->left.setValueAt(k.left, 0);
    clip->right.setValueAt(k.right, 0);
    EXPECT_FALSE(run(*clip, kvtest::gpuImage(12, 8, patternAt))) << k.top << " " << k.left;
  }
}

// Drawn through the standard output, the part that remains is where it was before the crop.
TEST_F(ClipFilters, TheCroppedPartIsDrawnWhereItWas) {
  for (bool crop : {false, true}) {
    auto o = object({L"標準描画", L"クリッピング"});
    source(o).set(16, 8, {1, 1, 1, 1});
    source(o).pattern.setValueAt(1, 0);
    if (crop) {
      effect<Effect::ClipFilter>(o, 2).left.setValueAt(6, 0);
      effect<Effect::ClipFilter>(o, 2).bottom.setValueAt(2, 0);
    }
    auto target = kvtest::frameOf(64, 36, {0, 0, 0, 0});
    draw(o, *target);
    const auto pixels = kvtest::readPixels(*target);
    // The image covers x 24..39, y 14..21; the ramp's red is (x - 24 + 0.5) / 16.
    for (uint32_t x : {30u, 35u, 39u}) {
      EXPECT_TRUE(kvtest::nearTo(pixels.at(x, 15), {(x - 24 + 0.5f) / 16, 1, 1, 1}, tolerance())) << crop << " " << x;
    }
    EXPECT_NEAR(pixels.at(27, 15)[3], crop ? 0.0f : 1.0f, tolerance());
    EXPECT_NEAR(pixels.at(32, 21)[3], crop ? 0.0f : 1.0f, tolerance());
  }
}

TEST_F(ClipFilters, EdgeHandlesDragTheirMargins) {
  auto o = object({L"標準描画", L"クリッピング"});
  source(o).set(20, 10, {1, 1, 1, 1});
  scene->focusObject = o;
  auto& clip = effect<Effect::ClipFilter>(o, 2);
  Anchor::AnchorList anchors;
  auto target = kvtest::frameOf(64, 36, {0, 0, 0, 0});
  const auto handlesAt = [&](int32_t frame) {
    anchors.clear();
    draw(o, *target, &anchors, frame);
    std::vector<const Anchor::AnchorItem*> found;
    for (const auto& item : anchors.items) {
      if (item.effect.get() == &clip) found.push_back(&item);
    }
    return found;
  };
  // A drag edits the point of the section start it lies on, the end at the last frame, else every point.
  for (auto [frame, point] : {std::pair{0, 0}, {100, 1}, {5, Anchor::AnchorItem::kAllPoints}}) {
    const auto handles = handlesAt(frame);
    ASSERT_EQ(handles.size(), 4u);
    for (const auto* h : handles) EXPECT_EQ(h->pointIndex, point) << frame;
  }
  const auto handles = handlesAt(5);
  struct Case {
    uint32_t flag;
    int dx, dy;
    Effect::EffectItemNumber* item;
    double value;
  } cases[] = {{Effect::ClipFilter::kLeftEdge, 3, 0, &clip.left, 3},
               {Effect::ClipFilter::kRightEdge, -2, 0, &clip.right, 2},
               {Effect::ClipFilter::kTopEdge, 0, 4, &clip.top, 4},
               {Effect::ClipFilter::kBottomEdge, 0, -1, &clip.bottom, 1}};
  for (const Case& k : cases) {
    auto handle = std::find_if(handles.begin(), handles.end(), [&](auto* h) { return h->flags & k.flag; });
    ASSERT_NE(handle, handles.end());
    Anchor::AnchorEvent drag = Anchor::AnchorEvent::fromItem(**handle, Anchor::AnchorEvent::kDrag);
    drag.view = {0, 0, 64, 36};
    drag.dx = k.dx;
    drag.dy = k.dy;
    EXPECT_TRUE(clip.anchorEvent(drag));
    EXPECT_NEAR(k.item->valueAt(0), k.value, 1e-9) << k.flag;
    // A click is not the filter's.
    Anchor::AnchorEvent click = Anchor::AnchorEvent::fromItem(**handle, Anchor::AnchorEvent::kClick);
    EXPECT_FALSE(clip.anchorEvent(click));
  }
  // Only the focused object shows them.
  scene->focusObject.reset();
  EXPECT_TRUE(handlesAt(5).empty());
}

// The straight cut against its arithmetic: the signed distance from the line through the centre, a soft edge
// (blur + 1) pixels wide; a band of half the width kept, or removed when the width is negative.
TEST_F(ClipFilters, StraightCutsFollowTheLine) {
  auto line = make<Effect::LineClipFilter>(L"斜めクリッピング");
  struct Case {
    float angle;
    int width, blur;
    float cx, cy;
  } cases[] = {{0, 0, 0, 0, 0}, {90, 0, 0, 0, 0}, {30, 0, 4, 3, -2}, {-120, 0, 2, -5, 1},
               {45, 6, 1, 0, 0},  {45, -6, 1, 0, 0}, {0, 5, 0, 2, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.angle << " " << k.width << " " << k.blur);
    line->angle.setValueAt(k.angle, 0);
    line->width.setValueAt(k.width, 0);
    line->blur.setValueAt(k.blur, 0);
    line->centerX.setValueAt(k.cx, 0);
    line->centerY.setValueAt(k.cy, 0);
    Holder out = run(*line, kvtest::gpuImage(24, 16, white));
    ASSERT_EQ(out->width, 24u);
    const float theta = radians(k.angle), length = k.blur + 1.0f, range = k.width * 0.5f;
    kvtest::expectPixels(*out, [&](uint32_t x, uint32_t y) {
      const float d = (x + 0.5f - 12 - k.cx) * std::sin(theta) - (y + 0.5f - 8 - k.cy) * std::cos(theta);
      float a;
      if (k.width == 0) {
        a = smooth((d + length / 2) / length);
      } else {
        const float s = range > 0 ? 1.0f : -1.0f;
        a = smooth((range - std::fabs(d) * s) / length);
      }
      return scaled(a);
    }, tolerance());
  }
  // Blur 0 and width 0 cut at the line with a one-pixel edge: at angle 0 the rows above the centre stay.
  line->angle.setValueAt(0, 0);
  line->width.setValueAt(0, 0);
  line->blur.setValueAt(0, 0);
  line->centerX.setValueAt(0, 0);
  line->centerY.setValueAt(0, 0);
  const auto pixels = kvtest::readPixels(*run(*line, kvtest::gpuImage(24, 16, white)));
  EXPECT_NEAR(pixels.at(5, 7)[3], 1.0f, tolerance());
  EXPECT_NEAR(pixels.at(5, 8)[3], 0.0f, tolerance());
}

// The fan against its arithmetic, for narrow and wide fans.
TEST_F(ClipFilters, FansFollowTheirEdges) {
  auto fan = make<Effect::AngleClipFilter>(L"扇クリッピング");
  struct Case {
    float base, range;
    int blur;
  } cases[] = {{0, 90, 0}, {30, 120, 3}, {-45, 200, 1}, {10, 300, 5}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.base << " " << k.range);
    fan->baseAngle.setValueAt(k.base, 0);
    fan->rangeAngle.setValueAt(k.range, 0);
    fan->blur.setValueAt(k.blur, 0);
    Holder out = run(*fan, kvtest::gpuImage(24, 24, white));
    const float a = k.base, b = k.range, r = (k.blur + 1) * 0.5f;
    const auto dir = [](float degrees, float qx, float qy) {
      const float t = radians(degrees);
      return -qx * std::sin(t) + qy * std::cos(t);
    };
    const float limit = (std::max(0.0f, 90 - std::fabs(b - 180)) / 45 + std::sin(radians(b / 2)) * 0.5f + 1) * r;
    kvtest::expectPixels(*out, [&](uint32_t x, uint32_t y) {
      const float qx = x + 0.5f - 12, qy = y + 0.5f - 12;
      const float s = dir(a, qx, qy), e = dir(a + b + 180, qx, qy), l = dir(a + b / 2 - 90, qx, qy);
      const float alpha = b < 180 ? 1 - smooth((r - std::max(s, e)) / (2 * r)) * smooth((limit - l) / limit)
                                  : smooth((std::min(s, e) + r) / (2 * r)) * smooth((l + limit) / limit);
      return scaled(alpha);
    }, tolerance());
  }
}

// Range 0 leaves the image, a full turn removes it; a negative range is the same fan started at its other edge;
// centring puts the fan's middle on the base angle (on the opposite side for a negative range).
TEST_F(ClipFilters, FanRangesAndCentring) {
  auto fan = make<Effect::AngleClipFilter>(L"扇クリッピング");
  const auto alphas = [&](float base, float range, bool centred) {
    auto image = kvtest::gpuImage(20, 20, white);
    fan->drawClip(*image, base, range, 1.5f, -2, 2, centred);
    return kvtest::readPixels(*image);
  };
  const auto same = [](const kvtest::Pixels& p, const kvtest::Pixels& q) {
    for (uint32_t y = 0; y < 20; ++y) {
      for (uint32_t x = 0; x < 20; ++x) {
        if (std::fabs(p.at(x, y)[3] - q.at(x, y)[3]) > tolerance()) return false;
      }
    }
    return true;
  };
  const auto uniform = [](const kvtest::Pixels& p, float a) {
    for (uint32_t y = 0; y < 20; ++y) {
      for (uint32_t x = 0; x < 20; ++x) {
        if (std::fabs(p.at(x, y)[3] - a) > tolerance()) return false;
      }
    }
    return true;
  };
  EXPECT_TRUE(uniform(alphas(40, 0, false), 1));
  EXPECT_TRUE(uniform(alphas(40, 360, false), 0));
  EXPECT_TRUE(uniform(alphas(40, -360, false), 0));
  EXPECT_TRUE(same(alphas(40, -100, false), alphas(-60, 100, false)));
  EXPECT_TRUE(same(alphas(40, 100, true), alphas(-10, 100, false)));
  EXPECT_TRUE(same(alphas(40, -100, true), alphas(170, 100, false)));
  EXPECT_FALSE(same(alphas(40, 100, false), alphas(-10, 100, false)));
}

// The clock and straight wipes of the transition list draw through the two clipping prototypes.
TEST_F(ClipFilters, WipeMasksDrawThroughTheClippingEffects) {
  const Resource::TransitionList& list = resources->transitions;
  const auto find = [&](const wchar_t* name) {
    return *std::find_if(list.transitions.begin(), list.transitions.end(),
                         [&](const auto& t) { return t.name == name; });
  };
  auto clock = list.createWipeMask(find(L"ワイプ(時計)"), 32, 32, 0.25f, 0, false);
  ASSERT_TRUE(clock);
  auto pixels = kvtest::readPixels(*clock);
  // A quarter of the turn is revealed, clockwise from the top.
  EXPECT_NEAR(pixels.at(24, 4)[3], 1.0f, tolerance());
  EXPECT_NEAR(pixels.at(8, 4)[3], 0.0f, tolerance());
  EXPECT_NEAR(pixels.at(24, 28)[3], 0.0f, tolerance());
  auto straight = list.createWipeMask(find(L"ワイプ(横)"), 32, 32, 0.25f, 0, false);
  ASSERT_TRUE(straight);
  pixels = kvtest::readPixels(*straight);
  EXPECT_NEAR(pixels.at(3, 16)[3], 1.0f, tolerance());
  EXPECT_NEAR(pixels.at(12, 16)[3], 0.0f, tolerance());
}

class MaskFilters : public kvtest::FilterRunTest {
 protected:
  // A 16 x 16 white picture whose left half is opaque white and right half opaque black, saved as PNG.
  std::wstring halfMaskFile() {
    std::vector<uint8_t> rgba(16 * 16 * 4);
    for (uint32_t y = 0; y < 16; ++y) {
      for (uint32_t x = 0; x < 16; ++x) {
        uint8_t* p = &rgba[(y * 16 + x) * 4];
        p[0] = p[1] = p[2] = x < 8 ? 255 : 0;
        p[3] = 255;
      }
    }
    const std::wstring path = System::FileName::getExpandedPath(L"%AppData%/mask.png");
    System::ServiceRef<Media::ImageService> images;
    images->saveToFile(path, rgba.data(), 16, 16, 64, Media::ImageService::PixelFormat::kRgba32,
                       Media::ImageService::Container::kPng, std::nullopt);
    return path;
  }
};

// The default mask is the circle figure at the given size: its middle keeps the image, its corners lose it; the
// inverted mask does the opposite.
TEST_F(MaskFilters, AFigureMaskKeepsItsInside) {
  auto mask = make<Effect::MaskFilter>(L"マスク");
  mask->size.setValueAt(20, 0);
  for (bool invert : {false, true}) {
    mask->invert.value = invert;
    Holder out = run(*mask, kvtest::gpuImage(20, 20, patternAt));
    ASSERT_TRUE(out);
    const auto pixels = kvtest::readPixels(*out);
    const Rgba inside = invert ? Rgba{0, 0, 0, 0} : patternAt(10, 10);
    const Rgba corner = invert ? patternAt(0, 0) : Rgba{0, 0, 0, 0};
    EXPECT_TRUE(kvtest::nearTo(pixels.at(10, 10), inside, tolerance())) << invert;
    EXPECT_TRUE(kvtest::nearTo(pixels.at(0, 0), corner, tolerance())) << invert;
  }
  // Moved right by 10 pixels, the left edge lies outside the circle.
  mask->invert.value = false;
  mask->x.setValueAt(10, 0);
  const auto moved = kvtest::readPixels(*run(*mask, kvtest::gpuImage(20, 20, patternAt)));
  EXPECT_NEAR(moved.at(1, 10)[3], 0.0f, tolerance());
  EXPECT_NEAR(moved.at(18, 10)[3], 1.0f, tolerance());
}

TEST_F(MaskFilters, AMaskWithoutAreaClearsTheImageOrKeepsItWhenInverted) {
  auto mask = make<Effect::MaskFilter>(L"マスク");
  struct Case {
    double size, aspect;
    bool fit, invert;
    float alpha;  // of the middle pixel
  } cases[] = {
      {0, 0, false, false, 0},    {0, 0, false, true, 1},  {20, 100, false, false, 0}, {20, -100, false, true, 1},
      // Fitted to the image, the mask ignores the aspect limit: the circle stretched over the image.
      {20, 100, true, false, 1},
  };
  for (const auto& k : cases) {
    mask->size.setValueAt(k.size, 0);
    mask->aspect.setValueAt(k.aspect, 0);
    mask->fitImage.value = k.fit;
    mask->invert.value = k.invert;
    Holder out = run(*mask, kvtest::gpuImage(20, 12, patternAt));
    ASSERT_TRUE(out);
    EXPECT_NEAR(kvtest::readPixels(*out).at(10, 6)[3], k.alpha, tolerance())
        << k.size << " " << k.aspect << " " << k.fit << " " << k.invert;
  }
}

// A picture file as mask, fitted over the image: its white half keeps the image, its black half removes it. A file
// that does not load leaves the image unchanged.
TEST_F(MaskFilters, AnImageFileMasksByItsLuminance) {
  auto mask = make<Effect::MaskFilter>(L"マスク");
  mask->mask.setFilePath(halfMaskFile());
  mask->fitImage.value = true;
  Holder out = run(*mask, kvtest::gpuImage(32, 8, patternAt));
  const auto pixels = kvtest::readPixels(*out);
  EXPECT_TRUE(kvtest::nearTo(pixels.at(4, 4), patternAt(4, 4), tolerance()));
  EXPECT_TRUE(kvtest::nearTo(pixels.at(27, 4), {0, 0, 0, 0}, tolerance()));

  mask->mask.setFilePath(System::FileName::getExpandedPath(L"%AppData%/missing.png"));
  Holder image = kvtest::gpuImage(32, 8, patternAt);
  const Media::ResourceBuffer* original = image.get();
  Holder kept = run(*mask, std::move(image));
  EXPECT_EQ(kept.get(), original);
  kvtest::expectPixels(*kept, patternAt, tolerance());
}

// A blurred mask grows by the blur before it is placed: an 8 x 8 picture at size 8 with blur 2 covers 12 x 12
// pixels, each pixel taking the luminance of one texel of the blurred picture.
TEST_F(MaskFilters, ABlurredMaskGrowsByTheBlur) {
  const auto square = [](uint32_t x, uint32_t y) -> Rgba {
    const float v = x >= 2 && x < 5 && y >= 3 && y < 6 ? 1.0f : 0.1f;
    return {v, v, v, 1};
  };
  cache.put("soft", kvtest::gpuImage(8, 8, square), 64);
  const auto blurredImage =
      Effect::SharedBlurStage::get()->blur(kvtest::gpuImage(8, 8, square), 2, 0.0f, Effect::SharedBlurStage::kGrow);
  ASSERT_EQ(blurredImage->width, 12u);
  const kvtest::Pixels blurred = kvtest::readPixels(*blurredImage);

  auto mask = make<Effect::MaskFilter>(L"マスク");
  mask->mask.figureIndex = -1;
  mask->mask.sceneId = -1;
  mask->mask.path = L"*soft";
  mask->size.setValueAt(8, 0);
  mask->blur.setValueAt(2, 0);
  Holder out = run(*mask, kvtest::gpuImage(16, 12, patternAt));
  ASSERT_EQ(out->width, 16u);
  // The 12 x 12 mask is centred on the 16 x 12 image: texel (x - 2, y) under pixel (x, y).
  kvtest::expectPixels(*out, [&](uint32_t x, uint32_t y) {
    if (x < 2 || x >= 14) return Rgba{0, 0, 0, 0};
    const Rgba& m = blurred.at(x - 2, y);
    const float k = 0.299f * m[0] + 0.587f * m[1] + 0.114f * m[2];
    Rgba c = kvtest::quantize(patternAt(x, y));
    for (float& v : c) v *= k;
    return c;
  }, tolerance());
}

}  // namespace
