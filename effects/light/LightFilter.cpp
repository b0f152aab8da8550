/*
 * Adds light along the edges of an image's shape with box-blur passes on the GPU.
 * createShareResource loads five pixel shaders and one constant buffer once, and shareResource
 * hands that same CommonResource to other instances. filterVideo then runs up to two stages: an
 * inner stage that blurs the alpha and adds it back onto the image with the inner-light blend, and
 * an outer stage that blurs into an image grown by the spread on every side, draws the original
 * centred over it and returns that larger image.
 */
#include "effects/light/LightFilter.h"

#include "effects/BuiltInShader.h"
#include "effects/EffectShaders.h"
#include "effects/FilterMath.h"
#include "effects/FilterPass.h"
#include "effects/light/LightSteps.h"
#include "media/gpu/ConstantBufferCommon.h"
#include "media/gpu/ResourceBuffer.h"
#include "render/VideoRenderContext.h"

namespace Effect {
namespace {

// Layout of the block every pass uploads: the light colour, range as the spread radius in pixels
// and divide as the weight of each tap. The padding brings it to 32 bytes, which the static_assert
// holds.
struct BoxConstants {
  float color[4];
  int32_t range;
  float divide;
  int32_t padding[2];
};
static_assert(sizeof(BoxConstants) == 32);

}  // namespace

LightFilter::LightFilter() : EffectBase(kName, kFilter, kVideo, kVideo, L"光効果") { color.setColor(255, 255, 255); }

std::shared_ptr<EffectBase> LightFilter::createInstance() { return std::make_shared<LightFilter>(); }

void LightFilter::createShareResource() {
  auto common = std::make_shared<CommonResource>();
  common->growBoxHorizontal.loadFromMemory(Shaders::LightGrowBoxH_ps.data(), Shaders::LightGrowBoxH_ps.size());
  common->growAlphaBoxVertical.loadFromMemory(Shaders::LightGrowAlphaBoxV_ps.data(),
                                              Shaders::LightGrowAlphaBoxV_ps.size());
  common->boxHorizontal.loadFromMemory(Shaders::LightBoxH_ps.data(), Shaders::LightBoxH_ps.size());
  common->alphaBoxVertical.loadFromMemory(Shaders::LightAlphaBoxV_ps.data(), Shaders::LightAlphaBoxV_ps.size());
  common->inverseAlphaBoxVertical.loadFromMemory(Shaders::LightInverseAlphaBoxV_ps.data(),
                                                 Shaders::LightInverseAlphaBoxV_ps.size());
  // Made with no initial data; each pass writes its own block before drawing.
  Media::ConstantBufferCommon::create(common->constants, nullptr, sizeof(BoxConstants));
  common_ = std::move(common);
}

// The reference cast throws std::bad_cast if the prototype is not a LightFilter.
void LightFilter::shareResource(EffectBase* prototype) { common_ = dynamic_cast<LightFilter&>(*prototype).common_; }

EffectBase::ImageHolder& LightFilter::filterVideo(ImageHolder& result, Render::VideoRenderContext& context,
                                                  ImageHolder&& input) {
  result = std::move(input);
  // With no image, or before the shaders exist, the input comes back unchanged.
  if (!result || !common_) return result;
  float outer = static_cast<float>(strength.getValue(context) * 0.01);
  const int32_t f = FilterMath::roundHalfAway(spread.getValue(context));
  const auto h = static_cast<float>(ratio.getValue(context) * 0.01);
  float inner = outer;
  // Ratio splits the strength between inner and outer light. For example, strength 100 gives outer
  // 1.0: ratio 50 makes inner 0.5 and leaves outer at 1.0, ratio -50 keeps inner at 1.0 and makes
  // outer 0.5, and ratio 100 or -100 turns off inner or outer.
  if (h > 0) {
    inner = (1 - h) * outer;
  } else if (h < 0) {
    outer *= 1 + h;
  }
  const FilterMath::Rgb rgb = FilterMath::toRgb(color);
  BoxConstants block = {{rgb.r, rgb.g, rgb.b, 1}, f, 0, {0, 0}};
  // Taps in one box pass, e.g. spread 25 gives 51, so a divide of 1/51 averages.
  const float span = static_cast<float>(2 * f + 1);
  Media::ResourceBuffer& image = *result;
  const uint32_t w = image.width, hgt = image.height;

  if (inner > 0) {
    block.divide = 1 / span;
    ImageHolder rows = FilterPass::into(w, hgt,
                                        backlight.value ? common_->inverseAlphaBoxVertical : common_->alphaBoxVertical,
                                        &image, nullptr, common_->constants, &block);
    // The second pass carries the strength, halved unless backlit, e.g. inner 0.5 at spread 25
    // gives 0.25/51 per tap.
    block.divide = (backlight.value ? inner : inner / 2) / span;
    FilterPass::onto(image, common_->boxHorizontal, rows.get(), nullptr, common_->constants, &block,
                     blendStateList->get(BuiltInShader::kBlendInnerLight));
  }
  if (outer > 0) {
    block.divide = 1 / span;
    // Grows by the spread above and below, then the next pass grows it left and right, so a 100 x
    // 80 image at spread 25 becomes 150 x 130 and the glow past the edges is kept.
    ImageHolder rows = FilterPass::into(w, hgt + 2 * f, common_->growAlphaBoxVertical, &image, nullptr,
                                        common_->constants, &block);
    block.divide = outer / span;
    ImageHolder glow = FilterPass::into(w + 2 * f, rows->height, common_->growBoxHorizontal, rows.get(), nullptr,
                                        common_->constants, &block);
    // The original goes over the glow shifted by the spread, so it sits centred. The result is the
    // larger image.
    LightSteps::drawOffset(*shaderList, *glow, image, -f, -f, blendStateList->get(BuiltInShader::kBlendOver));
    result = std::move(glow);
  }
  return result;
}

}  // namespace Effect
