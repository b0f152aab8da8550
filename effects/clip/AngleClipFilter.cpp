/*
 * Clips a fan out of an image. createShareResource loads the narrow and wide shaders and a 48-byte
 * constant block, which shareResource shares from the prototype. filterVideo reads the items and
 * calls drawClip. drawClip normalises the angles, fills the block and draws one shader with a
 * scale blend, multiplying the image by the mask in place.
 */
#include "effects/clip/AngleClipFilter.h"

#include <algorithm>
#include <cmath>

#include "effects/BuiltInShader.h"
#include "effects/EffectShaders.h"
#include "media/gpu/ConstantBufferCommon.h"
#include "media/gpu/Direct3DService.h"
#include "media/gpu/ResourceBuffer.h"
#include "platform/gpu/Context.h"
#include "render/VideoRenderContext.h"
#include "system/Matrix4.h"

namespace Effect {

namespace {

// Four float2 fields, then range, limit and padding, giving 48 bytes, a multiple of 16.
struct Constants {
  float offset[2];
  float directionS[2];
  float directionE[2];
  float directionL[2];
  float range;
  float limit;
  float unused[2];
};
static_assert(sizeof(Constants) == 48);

// The direction (-sin a, cos a) of an angle in degrees.
void directionOf(float degrees, float out[2]) {
  const float a = System::toRadians(degrees);
  out[0] = -std::sin(a);
  out[1] = std::cos(a);
}

}  // namespace

AngleClipFilter::AngleClipFilter() : MoveXYAnchorEffect(kName, kFilter, kVideo, kVideo, L"クリッピング") {
  positionItems = link_.get();
}

std::shared_ptr<EffectBase> AngleClipFilter::createInstance() { return std::make_shared<AngleClipFilter>(); }

void AngleClipFilter::createShareResource() {
  auto common = std::make_shared<CommonResource>();
  common->narrow.loadFromMemory(Shaders::AngleClipNarrow_ps.data(), Shaders::AngleClipNarrow_ps.size());
  common->wide.loadFromMemory(Shaders::AngleClipWide_ps.data(), Shaders::AngleClipWide_ps.size());
  Media::ConstantBufferCommon::create(common->constants, nullptr, sizeof(Constants));
  common_ = std::move(common);
}

void AngleClipFilter::shareResource(EffectBase* prototype) {
  common_ = dynamic_cast<AngleClipFilter&>(*prototype).common_;
}

void AngleClipFilter::drawClip(Media::ResourceBuffer& image, float a, float b, float x, float y, int blurWidth,
                               bool centre) {
  if (!common_ || !image.texture) return;
  // Centred, a = 0 with b = 90 becomes a = -45, a fan from -45 to 45; a = 0 with b = -90 becomes a
  // = 225 here and 135 to 225 below.
  if (centre) {
    if (b < 0.0f) a += 180.0f;
    a -= b / 2.0f;
  }
  // The fan always runs from a through a + b.
  if (b < 0.0f) {
    a += b;
    b = -b;
  }
  // A zero range leaves the image unchanged.
  if (b == 0.0f) return;
  Media::Direct3DService& direct3D = Media::Direct3DService::Get();
  auto lock = direct3D.lock();
  // A full circle or more clears the whole image to transparent.
  if (b >= 360.0f) {
    const float transparent[4] = {0, 0, 0, 0};
    direct3D.context->clearRenderTargetView(image.createRenderTargetView(), transparent);
    return;
  }
  Constants block{};
  // Moves the origin to the fan's centre: a 1920-wide image with x = 100 gives -1060.
  block.offset[0] = -(static_cast<float>(image.width) * 0.5f + x);
  block.offset[1] = -(static_cast<float>(image.height) * 0.5f + y);
  directionOf(a, block.directionS);
  // Adding 180 reverses the end edge's direction; directionL is the fan's middle turned by -90
  // degrees.
  directionOf(a + b + 180.0f, block.directionE);
  directionOf(a + b / 2.0f - 90.0f, block.directionL);
  // Blur 1 gives r = 1, and blur 0 gives 0.5.
  const float r = static_cast<float>(blurWidth + 1) * 0.5f;
  block.range = r;
  // b = 90 gives (0 + 0.354 + 1) * r, and b = 180 gives (2 + 0.5 + 1) * r = 3.5r.
  block.limit = (std::max(0.0f, 90.0f - std::fabs(b - 180.0f)) / 45.0f + std::sin(System::toRadians(b / 2.0f)) * 0.5f +
                 1.0f) *
                r;
  Media::ConstantBufferCommon::update(common_->constants, &block);
  // Ranges under 180 degrees use the narrow shader, and 180 or more use the wide one.
  Media::PixelShader& shader = b < 180.0f ? common_->narrow : common_->wide;
  shader.draw(image, common_->constants, blendStateList->get(BuiltInShader::kBlendScale));
}

EffectBase::ImageHolder& AngleClipFilter::filterVideo(ImageHolder& result, Render::VideoRenderContext& context,
                                                      ImageHolder&& input) {
  result = std::move(input);
  // An empty input is returned as it is.
  if (!result) return result;
  drawClip(*result, static_cast<float>(baseAngle.getValue(context)), static_cast<float>(rangeAngle.getValue(context)),
           static_cast<float>(centerX.getValue(context)), static_cast<float>(centerY.getValue(context)),
           static_cast<int>(std::lround(blur.getValue(context))), centred.value);
  return result;
}

}  // namespace Effect
