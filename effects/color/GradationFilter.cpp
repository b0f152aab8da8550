/*
 * Draws a gradient between two colours and blends it onto the image at a strength. filterVideo
 * renders the gradient into its own buffer with the gradation shader and a 64-byte block. It then
 * either lays the gradient over the image with an alpha-scaled copy, or composites it through a
 * blend mode against a copy of the image used as the backdrop. The shader and buffer are shared
 * from the prototype.
 */
#include "effects/color/GradationFilter.h"

#include <cmath>

#include "effects/BuiltInShader.h"
#include "effects/EffectShaders.h"
#include "effects/FilterMath.h"
#include "effects/FilterPass.h"
#include "media/gpu/ConstantBufferCommon.h"
#include "media/gpu/ResourceBuffer.h"
#include "render/VideoRenderContext.h"

namespace Effect {
namespace {

struct GradationConstants {
  float col0[4];
  float col1[4];
  float offset[2];
  float direction[2];
  float range;
  int32_t type;
  int32_t padding[2];
};
static_assert(sizeof(GradationConstants) == 64);

// A colour with none set becomes all zeros, including alpha; any other colour gets an alpha of 1.
void setColor(float (&out)[4], const EffectItemColor& color) {
  if (color.noColor) {
    out[0] = out[1] = out[2] = out[3] = 0;
    return;
  }
  const FilterMath::Rgb c = FilterMath::toRgb(color);
  out[0] = c.r;
  out[1] = c.g;
  out[2] = c.b;
  out[3] = 1;
}

}  // namespace

GradationFilter::GradationFilter() : MoveXYAnchorEffect(kName, kFilter, kVideo, kVideo, L"色調整") {
  // Hands the linked centre items to the base class as its position items.
  positionItems = link_.get();
  // The default runs from white to no colour.
  startColor.setColor(255, 255, 255);
  endColor.noColor = true;
}

std::shared_ptr<EffectBase> GradationFilter::createInstance() { return std::make_shared<GradationFilter>(); }

void GradationFilter::createShareResource() {
  auto common = std::make_shared<CommonResource>();
  common->gradation.loadFromMemory(Shaders::Gradation_ps.data(), Shaders::Gradation_ps.size());
  Media::ConstantBufferCommon::create(common->constants, nullptr, sizeof(GradationConstants));
  common_ = std::move(common);
}

void GradationFilter::shareResource(EffectBase* prototype) {
  common_ = dynamic_cast<GradationFilter&>(*prototype).common_;
}

EffectBase::ImageHolder& GradationFilter::filterVideo(ImageHolder& result, Render::VideoRenderContext& context,
                                                      ImageHolder&& input) {
  result = std::move(input);
  if (!result || !common_) return result;
  Media::ResourceBuffer& image = *result;
  GradationConstants block{};
  setColor(block.col0, startColor);
  setColor(block.col1, endColor);
  // The origin is moved to the centre plus the offset: a width of 200 with centerX 10 gives -110.
  block.offset[0] = -(static_cast<float>(image.width) / 2 + static_cast<float>(centerX.getValue(context)));
  block.offset[1] = -(static_cast<float>(image.height) / 2 + static_cast<float>(centerY.getValue(context)));
  const float a = static_cast<float>(angle.getValue(context)) * 0.017453292f;
  block.direction[0] = std::sin(a);
  // An angle of 0 degrees gives the direction (0, -1).
  block.direction[1] = -std::cos(a);
  block.type = shape.value;
  // Shape 0 adds one to the width, so a width of 0 gives a range of 1.
  block.range = static_cast<float>(width.getValue(context)) + (shape.value == 0 ? 1.0f : 0.0f);
  // The gradient goes to a new buffer; the image itself changes only in the passes below.
  ImageHolder gradient = FilterPass::into(image.width, image.height, common_->gradation, &image, nullptr,
                                          common_->constants, &block);
  const auto s = static_cast<float>(strength.getValue(context) * 0.01);
  const auto& over = blendStateList->get(BuiltInShader::kBlendOver);
  // Blend 0 draws the gradient over the image with its alpha scaled by s, so a strength of 50
  // gives 0.5.
  if (blend.value == 0) {
    const float shared[4] = {s, 0, 0, 0};
    FilterPass::onto(image, shaderList->pixelShader(BuiltInShader::kAlphaScaledCopy), gradient.get(), nullptr,
                     shaderList->constantBuffer, shared, over);
  } else {
    // The backdrop is a copy, so the composition reads the original pixels while it draws onto the
    // image.
    ImageHolder backdrop = image.clone();
    struct {
      int32_t mode;
      float alpha;
      int32_t padding[2];
    } shared = {blend.value, s, {0, 0}};
    // Where the image clamps a negative composition, its two parts are drawn apart against the same backdrop.
    const Shader::BlendStateList::Parts parts = Shader::BlendStateList::partsOf(blend.value, image.getFormat());
    // Part 0 blends with over and any later part with reverse-subtract, each using its own mode
    // from partsOf.
    for (int part = 0; part < parts.count; ++part) {
      shared.mode = parts.values[part];
      FilterPass::onto(image, shaderList->pixelShader(BuiltInShader::kBlendComposition), gradient.get(),
                       backdrop.get(), shaderList->constantBuffer, &shared,
                       part == 0 ? over : blendStateList->reverseSubtract());
    }
  }
  return result;
}

}  // namespace Effect
