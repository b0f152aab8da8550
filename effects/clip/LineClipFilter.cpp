/*
 * Masks the image along a straight line through an offset point. The half-plane shader is used
 * when the band width is 0, and the band shader otherwise; both read one 32-byte constant block.
 * createShareResource builds the shaders and buffer once, on a prototype, and shareResource copies
 * the pointer into each instance. filterVideo rounds the item values and hands them to drawClip,
 * which also serves callers through LineClipDrawer.
 */
#include "effects/clip/LineClipFilter.h"

#include <cmath>

#include "effects/BuiltInShader.h"
#include "effects/EffectShaders.h"
#include "media/gpu/ConstantBufferCommon.h"
#include "media/gpu/Direct3DService.h"
#include "media/gpu/ResourceBuffer.h"
#include "render/VideoRenderContext.h"
#include "system/Matrix4.h"

namespace Effect {

namespace {

struct Constants {
  float offset[2];
  float direction[2];
  float length;
  float range;
  float unused[2];
};
// The static_assert fixes the block at the 32 bytes the constant buffer is created with.
static_assert(sizeof(Constants) == 32);

}  // namespace

LineClipFilter::LineClipFilter() : MoveXYAnchorEffect(kName, kFilter, kVideo, kVideo, L"クリッピング") {
  // Hands the linked centre items to the base class as its position items.
  positionItems = link_.get();
}

std::shared_ptr<EffectBase> LineClipFilter::createInstance() { return std::make_shared<LineClipFilter>(); }

void LineClipFilter::createShareResource() {
  auto common = std::make_shared<CommonResource>();
  common->halfPlane.loadFromMemory(Shaders::LineClipHalf_ps.data(), Shaders::LineClipHalf_ps.size());
  common->band.loadFromMemory(Shaders::LineClipBand_ps.data(), Shaders::LineClipBand_ps.size());
  Media::ConstantBufferCommon::create(common->constants, nullptr, sizeof(Constants));
  common_ = std::move(common);
}

void LineClipFilter::shareResource(EffectBase* prototype) {
  // A dynamic_cast to a reference throws if the prototype is of another type.
  common_ = dynamic_cast<LineClipFilter&>(*prototype).common_;
}

void LineClipFilter::drawClip(Media::ResourceBuffer& image, float angleDegrees, int bandWidth, float x, float y,
                              int blurWidth) {
  // Without shared resources or a texture, the image is left as it is.
  if (!common_ || !image.texture) return;
  const float theta = System::toRadians(angleDegrees);
  Constants block{};
  // The offset moves the origin to the line's point: an image 200 wide with x=10 gives -(100 + 10)
  // = -110.
  block.offset[0] = -(static_cast<float>(image.width) * 0.5f + x);
  block.offset[1] = -(static_cast<float>(image.height) * 0.5f + y);
  block.direction[0] = std::sin(theta);
  // The direction is (sin, -cos) of the angle, so 0 degrees gives (0, -1).
  block.direction[1] = -std::cos(theta);
  // The default blur of 1 gives a length of 2.
  block.length = static_cast<float>(blurWidth + 1);
  // The range is half the band: a width of 40 gives 20.
  block.range = static_cast<float>(bandWidth) * 0.5f;
  Media::Direct3DService& direct3D = Media::Direct3DService::Get();
  auto lock = direct3D.lock();
  Media::ConstantBufferCommon::update(common_->constants, &block);
  Media::PixelShader& shader = bandWidth == 0 ? common_->halfPlane : common_->band;
  shader.draw(image, common_->constants, blendStateList->get(BuiltInShader::kBlendScale));
}

EffectBase::ImageHolder& LineClipFilter::filterVideo(ImageHolder& result, Render::VideoRenderContext& context,
                                                     ImageHolder&& input) {
  result = std::move(input);
  if (!result) return result;
  // Band width and blur are rounded to integers; the angle and centre are passed as floats.
  drawClip(*result, static_cast<float>(angle.getValue(context)), static_cast<int>(std::lround(width.getValue(context))),
           static_cast<float>(centerX.getValue(context)), static_cast<float>(centerY.getValue(context)),
           static_cast<int>(std::lround(blur.getValue(context))));
  return result;
}

}  // namespace Effect
