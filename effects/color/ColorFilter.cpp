/*
 * Applies brightness, contrast, hue, luminance and saturation in one shader pass that renders a
 * new image. Percent items become factors, the hue becomes radians, and flags tell the shader
 * whether to saturate and whether its YCbCr stage is needed.
 */
#include "effects/color/ColorFilter.h"

#include "effects/EffectShaders.h"
#include "effects/FilterPass.h"
#include "media/gpu/ConstantBufferCommon.h"
#include "media/gpu/ResourceBuffer.h"
#include "render/VideoRenderContext.h"

namespace Effect {
namespace {

struct CorrectionConstants {
  float brightness;
  float contrast;
  float hue;
  float luminance;
  float chroma;
  int32_t processSaturate;
  int32_t processYUV;
  int32_t padding;
};
static_assert(sizeof(CorrectionConstants) == 32);

}  // namespace

ColorFilter::ColorFilter() : EffectBase(kName, kFilter, kVideo, kVideo, L"色調整") {}

std::shared_ptr<EffectBase> ColorFilter::createInstance() { return std::make_shared<ColorFilter>(); }

void ColorFilter::createShareResource() {
  auto common = std::make_shared<CommonResource>();
  common->correction.loadFromMemory(Shaders::ColorCorrection_ps.data(), Shaders::ColorCorrection_ps.size());
  Media::ConstantBufferCommon::create(common->constants, nullptr, sizeof(CorrectionConstants));
  common_ = std::move(common);
}

void ColorFilter::shareResource(EffectBase* prototype) { common_ = dynamic_cast<ColorFilter&>(*prototype).common_; }

EffectBase::ImageHolder& ColorFilter::filterVideo(ImageHolder& result, Render::VideoRenderContext& context,
                                                  ImageHolder&& input) {
  result = std::move(input);
  if (!result || !common_) return result;
  CorrectionConstants block{};
  block.contrast = static_cast<float>(contrast.getValue(context) * 0.01);
  // Brightness folds in contrast. At the defaults of 100 and 100, (1.0 - 1.5) × 1.0 + 0.5 = 0; at
  // a brightness of 150 it gives 0.5, and doubling the contrast scales the first term.
  block.brightness = (static_cast<float>(brightness.getValue(context) * 0.01) - 1.5f) * block.contrast + 0.5f;
  // Converts degrees to radians by π/180, so 180 degrees gives about 3.1416.
  block.hue = static_cast<float>(hue.getValue(context)) * 0.017453292f;
  block.luminance = static_cast<float>(luminance.getValue(context) * 0.01);
  block.chroma = static_cast<float>(saturation.getValue(context) * 0.01);
  block.processSaturate = saturate.value ? 1 : 0;
  // The YCbCr stage changes nothing at no rotation and unit scales.
  block.processYUV = block.hue == 0 && block.luminance == 1 && block.chroma == 1 ? 0 : 1;
  // The result is rendered into a new buffer of the same size with no second input, and that
  // buffer replaces result.
  result = FilterPass::into(result->width, result->height, common_->correction, result.get(), nullptr,
                            common_->constants, &block);
  return result;
}

}  // namespace Effect
