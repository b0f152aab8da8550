/*
 * Spreads a soft light of the image over itself. A clone is blurred by the spread radius, growing
 * unless the size is fixed, and the image is copied centred onto a canvas as large as the blur.
 * The combine shader then reads the blur and the original image, with the original's offset and
 * the strength level, and draws over the canvas with the over blend. createShareResource loads the
 * shader once, and shareResource shares it from the prototype.
 */
#include "effects/light/DiffusionFilter.h"

#include "effects/BuiltInShader.h"
#include "effects/EffectShaders.h"
#include "effects/FilterMath.h"
#include "effects/FilterPass.h"
#include "effects/blur/BokashiFilter.h"
#include "media/gpu/ResourceBuffer.h"
#include "render/VideoRenderContext.h"

namespace Effect {

DiffusionFilter::DiffusionFilter() : EffectBase(kName, kFilter, kVideo, kVideo, L"光効果") {}

std::shared_ptr<EffectBase> DiffusionFilter::createInstance() { return std::make_shared<DiffusionFilter>(); }

void DiffusionFilter::createShareResource() {
  auto common = std::make_shared<CommonResource>();
  common->combine.loadFromMemory(Shaders::DiffusionCombine_ps.data(), Shaders::DiffusionCombine_ps.size());
  common_ = std::move(common);
}

void DiffusionFilter::shareResource(EffectBase* prototype) {
  common_ = dynamic_cast<DiffusionFilter&>(*prototype).common_;
}

EffectBase::ImageHolder& DiffusionFilter::filterVideo(ImageHolder& result, Render::VideoRenderContext& context,
                                                      ImageHolder&& input) {
  result = std::move(input);
  if (!result || !common_) return result;
  Media::ResourceBuffer& image = *result;
  const int32_t r = FilterMath::roundHalfAway(spread.getValue(context));
  ImageHolder blurred = BokashiFilter::prototype()->blur(image.clone(), r, 0.0f,
                                                         fixedSize.value ? BoxBlur::kFixedTransparent : BoxBlur::kExpand);
  // Half the growth from the blur. For example, an image 100 wide with a blur 124 wide gives dx =
  // 12. The value is zero when the blur keeps the image's size.
  const int32_t dx = (static_cast<int32_t>(blurred->width) - static_cast<int32_t>(image.width)) / 2;
  const int32_t dy = (static_cast<int32_t>(blurred->height) - static_cast<int32_t>(image.height)) / 2;
  ImageHolder canvas = image.cloneCanvas(blurred->width, blurred->height, dx, dy);
  // The 16-byte layout of the shared constant buffer: int2 offset, float level and padding.
  struct {
    int32_t offset[2];
    float level;
    float padding;
  } block = {{-dx, -dy}, static_cast<float>(strength.getValue(context) * 0.01), 0};
  // The blur is bound first and the original image second, as the combine shader expects.
  FilterPass::onto(*canvas, common_->combine, blurred.get(), &image, shaderList->constantBuffer, &block,
                   blendStateList->get(BuiltInShader::kBlendOver));
  result = std::move(canvas);
  return result;
}

}  // namespace Effect
