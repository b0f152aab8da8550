/*
 * Replaces colours near a chosen 'before' colour with an 'after' colour, using the chroma key's
 * key map to decide which pixels match. filterVideo asks the ChromaKeyFilter prototype for that
 * map and converts both colours to YCbCr. It then fills a 48-byte block and renders a new image
 * with one of two shaders: the plain one when the boundary radius is below 1, and the boundary one
 * otherwise.
 */
#include "effects/color/ColorChangeFilter.h"

#include <algorithm>

#include "effects/EffectShaders.h"
#include "effects/FilterMath.h"
#include "effects/FilterPass.h"
#include "effects/key/ChromaKeyFilter.h"
#include "media/gpu/ConstantBufferCommon.h"
#include "media/gpu/ResourceBuffer.h"
#include "render/VideoRenderContext.h"

namespace Effect {
namespace {

struct ChangeConstants {
  float afterY, afterU, afterV;
  float beforeY, beforeU, beforeV;
  int32_t range;
  float divide;
  float correct;
  int32_t padding[3];
};
static_assert(sizeof(ChangeConstants) == 48);

}  // namespace

ColorChangeFilter::ColorChangeFilter() : EffectBase(kName, kFilter, kVideo, kVideo, L"色調整") {
  // A new instance has no 'before' colour, so it leaves images unchanged until one is picked.
  before.noColor = true;
  after.setColor(255, 255, 255);
}

std::shared_ptr<EffectBase> ColorChangeFilter::createInstance() { return std::make_shared<ColorChangeFilter>(); }

void ColorChangeFilter::createShareResource() {
  auto common = std::make_shared<CommonResource>();
  common->change.loadFromMemory(Shaders::ColorChange_ps.data(), Shaders::ColorChange_ps.size());
  common->changeBoundary.loadFromMemory(Shaders::ColorChangeBoundary_ps.data(), Shaders::ColorChangeBoundary_ps.size());
  Media::ConstantBufferCommon::create(common->constants, nullptr, sizeof(ChangeConstants));
  common_ = std::move(common);
}

void ColorChangeFilter::shareResource(EffectBase* prototype) {
  common_ = dynamic_cast<ColorChangeFilter&>(*prototype).common_;
}

EffectBase::ImageHolder& ColorChangeFilter::filterVideo(ImageHolder& result, Render::VideoRenderContext& context,
                                                        ImageHolder&& input) {
  result = std::move(input);
  // With either colour unset there is nothing to map, and the image passes through.
  if (!result || !common_ || before.noColor || after.noColor) return result;
  // The boundary is rounded half away from zero: 1.5 gives 2.
  const int32_t r = FilterMath::roundHalfAway(boundary.getValue(context));
  const FilterMath::Rgb from = FilterMath::toRgb(before);
  ImageHolder keyMap = ChromaKeyFilter::prototype()->makeKeyMap(
      *result, from, static_cast<float>(hueRange.getValue(context)),
      static_cast<float>(saturationRange.getValue(context)), r, false, false);
  const FilterMath::YCbCr a = FilterMath::toYCbCr(FilterMath::toRgb(after));
  const FilterMath::YCbCr b = FilterMath::toYCbCr(from);
  // The radius sets span and divide: r=1 gives a span of 3 and divide = 1/9.
  const float span = static_cast<float>(2 * r + 1);
  // beforeY is kept at 0.001 or above, so a black 'before' colour does not send a zero luminance.
  const ChangeConstants block = {a.y,  a.cb, a.cr, std::max(b.y, 0.001f), b.cb, b.cr, r, 1 / (span * span),
                                 correctColor.value ? 1.0f : 0.0f, {0, 0, 0}};
  result = FilterPass::into(result->width, result->height, r < 1 ? common_->change : common_->changeBoundary,
                            result.get(), keyMap.get(), common_->constants, &block);
  return result;
}

}  // namespace Effect
