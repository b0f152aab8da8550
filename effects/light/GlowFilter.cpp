/*
 * Makes a glow or a star from the image's bright parts. They are taken out with a gain and may be
 * tinted. Then they are either blurred twice for a round glow (shape 0) or drawn as streaks at set
 * angles by the streak shader, and every piece is added onto a fresh, empty canvas. The canvas may
 * then be blurred, and the image is drawn under the light unless only the light is wanted.
 * createShareResource builds the streak shader and constant buffer once, shareResource shares
 * them, and filterVideo passes the input through until they exist.
 */
#include "effects/light/GlowFilter.h"

#include <cmath>

#include "effects/BuiltInShader.h"
#include "effects/EffectShaders.h"
#include "effects/FilterMath.h"
#include "effects/FilterPass.h"
#include "effects/blur/BokashiFilter.h"
#include "effects/light/LightSteps.h"
#include "media/gpu/ConstantBufferCommon.h"
#include "media/gpu/ResourceBuffer.h"
#include "render/VideoRenderContext.h"

namespace Effect {
namespace {

// The layout is 32 bytes: two float2 make 16, stepRatio and sampleNum make 8, and padding fills
// the rest to a multiple of 16.
struct StreakConstants {
  float offset[2];
  float step[2];
  float stepRatio;
  int32_t sampleNum;
  int32_t padding[2];
};
static_assert(sizeof(StreakConstants) == 32);

}  // namespace

GlowFilter::GlowFilter() : EffectBase(kName, kFilter, kVideo, kVideo, L"光効果") { color.noColor = true; }

std::shared_ptr<EffectBase> GlowFilter::createInstance() { return std::make_shared<GlowFilter>(); }

void GlowFilter::createShareResource() {
  auto common = std::make_shared<CommonResource>();
  common->streak.loadFromMemory(Shaders::GlowStreak_ps.data(), Shaders::GlowStreak_ps.size());
  Media::ConstantBufferCommon::create(common->constants, nullptr, sizeof(StreakConstants));
  common_ = std::move(common);
}

void GlowFilter::shareResource(EffectBase* prototype) { common_ = dynamic_cast<GlowFilter&>(*prototype).common_; }

void GlowFilter::drawStreak(Media::ResourceBuffer& target, Media::ResourceBuffer& light, float length,
                            float stepRatio, float degrees) {
  // A zero or negative length draws nothing. For example, a ratio of 0 makes i zero, and every
  // streak of that length is skipped.
  if (length <= 0 || !common_) return;
  const auto lw = static_cast<float>(light.width), lh = static_cast<float>(light.height);
  StreakConstants block{};
  // The sample count is the length capped at the light's diagonal and rounded up, and never under
  // 5. A length of 250 on a 100×100 light gives ceil(141.4) = 142, and a length of 3 gives 5.
  block.sampleNum = std::max(5, static_cast<int32_t>(std::ceil(std::min(length, std::hypot(lw, lh)))));
  const float a = degrees * 0.017453292f;
  const auto n = static_cast<float>(block.sampleNum);
  // The length is split into equal steps along the angle. At 0 degrees each step lies along +y.
  block.step[0] = -std::sin(a) * length / n;
  block.step[1] = std::cos(a) * length / n;
  block.stepRatio = stepRatio;
  // This centres the light in the target. A light 100 wide on a canvas 600 wide gives -250.
  block.offset[0] = (lw - static_cast<float>(target.width)) / 2;
  block.offset[1] = (lh - static_cast<float>(target.height)) / 2;
  FilterPass::onto(target, common_->streak, &light, nullptr, common_->constants, &block,
                   blendStateList->get(BuiltInShader::kBlendLightAdded));
}

void GlowFilter::addCentered(Media::ResourceBuffer& target, Media::ResourceBuffer& source) {
  LightSteps::drawCentered(*shaderList, target, source, blendStateList->get(BuiltInShader::kBlendLightAdded));
}

EffectBase::ImageHolder& GlowFilter::filterVideo(ImageHolder& result, Render::VideoRenderContext& context,
                                                 ImageHolder&& input) {
  result = std::move(input);
  if (!result || !common_) return result;
  Media::ResourceBuffer& image = *result;
  // The gain is 32 at 100% strength, and four times that, 128, for the round glow.
  float g = static_cast<float>(strength.getValue(context) * 0.01) * 32;
  if (shape.value == 0) g *= 4;
  ImageHolder light = LightSteps::brightPart(*shaderList, image, static_cast<float>(threshold.getValue(context) * 0.01), g);
  if (!color.noColor) LightSteps::tint(*shaderList, *blendStateList, *light, FilterMath::toRgb(color));

  const int32_t d = FilterMath::roundHalfAway(spread.getValue(context));
  // The canvas starts empty; the image itself goes on last, under the light.
  ImageHolder canvas = fixedSize.value ? std::make_unique<Media::ResourceBuffer>(image.width, image.height)
                                       : std::make_unique<Media::ResourceBuffer>(image.width + 2 * d, image.height + 2 * d);
  const auto f = static_cast<float>(d);
  const auto h = static_cast<float>(ratio.getValue(context) * 0.01);
  // i is the ratio's fraction of the spread and sets the length of the secondary streaks.
  const float i = h * f;
  const auto a = static_cast<float>(angle.getValue(context));
  const auto streak = [&](float length, float stepRatio, float degrees) {
    drawStreak(*canvas, *light, length, stepRatio, degrees);
  };
  switch (shape.value) {
    // The glow is blurred by d/2 and added, then blurred by the remaining d - d/2 and added again.
    // For example, d = 25 gives 12 and then 13.
    case 0: {
      std::shared_ptr<BokashiFilter> blur = BokashiFilter::prototype();
      ImageHolder s = blur->blur(std::move(light), d / 2, 0.0f, BoxBlur::kExpand);
      addCentered(*canvas, *s);
      ImageHolder s2 = blur->blurSinglePass(std::move(s), d - d / 2);
      addCentered(*canvas, *s2);
      break;
    }
    // A streak of full length along the angle, crossed by one of ratio length at 90 degrees.
    case 1:
      streak(f, 1, a);
      streak(i, 1, a + 90);
      break;
    // Three full-length streaks 120 degrees apart, using the ratio as their step ratio.
    case 2:
      streak(f, h, a);
      streak(f, h, a + 120);
      streak(f, h, a - 120);
      break;
    // Full-length streaks at 0 and 90 degrees from the angle, with ratio-length ones at ±45.
    case 3:
      streak(f, 1, a);
      streak(i, 1, a + 45);
      streak(f, 1, a + 90);
      streak(i, 1, a - 45);
      break;
    // Five streaks 72 degrees apart, using the ratio as their step ratio.
    case 4:
      for (int k = 0; k < 5; ++k) streak(f, h, a + 72.0f * static_cast<float>(k));
      break;
    // Six streaks 30 degrees apart, alternating full and ratio length.
    case 5:
      for (int k = 0; k < 6; ++k) streak(k % 2 == 0 ? f : i, 1, a + 30.0f * static_cast<float>(k));
      break;
    case 6:
      streak(i, 1, a + 90);
      break;
    // Any other shape adds no light, leaving the canvas empty.
    default:
      break;
  }
  const int32_t k = FilterMath::roundHalfAway(blurRadius.getValue(context));
  // An extra single-pass blur over all the light on the canvas, skipped when it rounds to 0.
  if (k > 0) canvas = BokashiFilter::prototype()->blurSinglePass(std::move(canvas), k);
  // The image goes under the light, centred on the canvas. With lightOnly set, the canvas is left
  // as light alone.
  if (!lightOnly.value) {
    LightSteps::drawCentered(*shaderList, *canvas, image, blendStateList->get(BuiltInShader::kBlendImageUnderLight));
  }
  result = std::move(canvas);
  return result;
}

}  // namespace Effect
