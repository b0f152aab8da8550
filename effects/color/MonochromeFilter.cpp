/*
 * Pulls the image's colours toward one chosen colour in a single GPU pass. The prototype loads the
 * pixel shader and its 32-byte constant buffer once in createShareResource, and each instance from
 * createInstance gets that same pair through shareResource. Until then, or with no input,
 * filterVideo passes the image through unchanged. Otherwise it turns strength, colour and keepLuma
 * into one block and replaces the result with the pass output.
 */
#include "effects/color/MonochromeFilter.h"

#include "effects/EffectShaders.h"
#include "effects/FilterMath.h"
#include "effects/FilterPass.h"
#include "media/gpu/ConstantBufferCommon.h"
#include "media/gpu/ResourceBuffer.h"
#include "render/VideoRenderContext.h"

namespace Effect {
namespace {

// Matches the shader's block byte for byte; padding fills out the yuv row so the static_assert's
// 32 bytes hold.
struct MonochromeConstants {
  float level[4];
  float yuv[3];
  float padding;
};
static_assert(sizeof(MonochromeConstants) == 32);

}  // namespace

MonochromeFilter::MonochromeFilter() : EffectBase(kName, kFilter, kVideo, kVideo, L"色調整") {
  color.setColor(255, 255, 255);
}

std::shared_ptr<EffectBase> MonochromeFilter::createInstance() { return std::make_shared<MonochromeFilter>(); }

void MonochromeFilter::createShareResource() {
  auto common = std::make_shared<CommonResource>();
  common->monochrome.loadFromMemory(Shaders::Monochrome_ps.data(), Shaders::Monochrome_ps.size());
  Media::ConstantBufferCommon::create(common->constants, nullptr, sizeof(MonochromeConstants));
  common_ = std::move(common);
}

void MonochromeFilter::shareResource(EffectBase* prototype) {
  common_ = dynamic_cast<MonochromeFilter&>(*prototype).common_;
}

EffectBase::ImageHolder& MonochromeFilter::filterVideo(ImageHolder& result, Render::VideoRenderContext& context,
                                                       ImageHolder&& input) {
  result = std::move(input);
  if (!result || !common_) return result;
  // Strength is a percentage, so 50 becomes 0.5.
  const auto s = static_cast<float>(strength.getValue(context) * 0.01);
  const FilterMath::YCbCr target = FilterMath::toYCbCr(FilterMath::toRgb(color));
  // With keepLuma on, the first level is 0 and only the two colour-difference levels get s; with
  // it off all three get s.
  const MonochromeConstants block = {{keepLuma.value ? 0 : s, s, s, 0}, {target.y, target.cb, target.cr}, 0};
  // The pass keeps the input's width and height.
  result = FilterPass::into(result->width, result->height, common_->monochrome, result.get(), nullptr,
                            common_->constants, &block);
  return result;
}

}  // namespace Effect
