/*
 * Multiplies the image by a mask picture that is offset, rotated and scaled, or by its inverse.
 * preInputVideo lets MaskImage start any scene render early, because create later reads that
 * result from the context. filterVideo sizes the mask from the size and aspect items, or from the
 * image when fitImage is on, and optionally blurs it. It then fills a 32-byte block and draws the
 * mask shader onto the image, with a blend state chosen by invert.
 */
#include "effects/clip/MaskFilter.h"

#include <algorithm>
#include <cmath>

#include "effects/BuiltInShader.h"
#include "effects/EffectShaders.h"
#include "effects/SharedBlurStage.h"
#include "effects/clip/MaskImage.h"
#include "media/gpu/ConstantBufferCommon.h"
#include "media/gpu/Direct3DService.h"
#include "media/gpu/ResourceBuffer.h"
#include "platform/gpu/Context.h"
#include "render/VideoRenderContext.h"
#include "system/Matrix4.h"

namespace Effect {

namespace {

struct Constants {
  float offset[2];
  float inverseMaskSize[2];
  float angleS;
  float angleC;
  float unused[2];
};
static_assert(sizeof(Constants) == 32);

}  // namespace

MaskFilter::MaskFilter() : MoveXYAnchorEffect(kName, kFilter, kVideo, kVideo, L"クリッピング") {
  positionItems = link_.get();
}

std::shared_ptr<EffectBase> MaskFilter::createInstance() { return std::make_shared<MaskFilter>(); }

void MaskFilter::createShareResource() {
  auto common = std::make_shared<CommonResource>();
  common->mask.loadFromMemory(Shaders::Mask_ps.data(), Shaders::Mask_ps.size());
  Media::ConstantBufferCommon::create(common->constants, nullptr, sizeof(Constants));
  common_ = std::move(common);
}

void MaskFilter::shareResource(EffectBase* prototype) { common_ = dynamic_cast<MaskFilter&>(*prototype).common_; }

void MaskFilter::preInputVideo(Render::VideoRenderContext& context) { MaskImage::preload(mask, context); }

EffectBase::ImageHolder& MaskFilter::filterVideo(ImageHolder& result, Render::VideoRenderContext& context,
                                                 ImageHolder&& input) {
  result = std::move(input);
  if (!result || !common_) return result;
  Media::Direct3DService& direct3D = Media::Direct3DService::Get();
  const float angle = System::toRadians(static_cast<float>(rotation.getValue(context)));
  const int32_t side = static_cast<int32_t>(std::lround(size.getValue(context)));
  // The aspect percent becomes a ratio: 50 gives 0.5.
  const float ratio = static_cast<float>(aspect.getValue(context) * 0.01);
  // At a ratio of ±1 one side of the mask would be zero, so that case, like a size under 1, counts
  // as no area; with fitImage on, the ratio is not used.
  if (side < 1 || (!fitImage.value && (ratio <= -1.0f || ratio >= 1.0f))) {
    // A mask without area: nothing shows, or everything when inverted.
    if (!invert.value) {
      const float transparent[4] = {0, 0, 0, 0};
      auto lock = direct3D.lock();
      // The image is cleared to transparent; when inverted, it is returned untouched.
      direct3D.context->clearRenderTargetView(result->createRenderTargetView(), transparent);
    }
    return result;
  }
  std::unique_ptr<Media::ResourceBuffer> picture =
      MaskImage::create(mask, context, static_cast<uint32_t>(side), static_cast<uint32_t>(side));
  if (!picture) return result;
  // The scale fits the picture's longer side to side: a 400×200 picture with a size of 100 gives
  // 0.25.
  const float scale = static_cast<float>(side) / static_cast<float>(std::max(picture->width, picture->height));
  const int32_t blurRange = static_cast<int32_t>(std::lround(blur.getValue(context)));
  // The blurred result replaces the picture and is checked again below.
  if (blurRange > 0) picture = SharedBlurStage::get()->blur(std::move(picture), blurRange, 0.0f, SharedBlurStage::kGrow);
  if (!picture) return result;

  float bw, bh;
  if (fitImage.value) {
    bw = static_cast<float>(result->width);
    bh = static_cast<float>(result->height);
  } else {
    bw = static_cast<float>(picture->width) * scale;
    bh = static_cast<float>(picture->height) * scale;
    // A positive aspect narrows the width and a negative one the height: 0.5 halves bw, and -0.25
    // keeps three quarters of bh.
    if (ratio > 0.0f) {
      bw *= 1.0f - ratio;
    } else if (ratio < 0.0f) {
      bh *= 1.0f + ratio;
    }
  }
  Constants block{};
  // The origin is moved to the image centre plus (x, y): a width of 200 with x=10 gives -110.
  block.offset[0] = -static_cast<float>(result->width) / 2.0f - static_cast<float>(x.getValue(context));
  block.offset[1] = -static_cast<float>(result->height) / 2.0f - static_cast<float>(y.getValue(context));
  block.inverseMaskSize[0] = 1.0f / bw;
  block.inverseMaskSize[1] = 1.0f / bh;
  block.angleS = std::sin(angle);
  block.angleC = std::cos(angle);

  auto lock = direct3D.lock();
  Media::ConstantBufferCommon::update(common_->constants, &block);
  direct3D.bindPixelSampler0(samplerStateList->get(BuiltInShader::kSamplerLinearBorder));
  // Inverted masks use kInverseMaskState; otherwise the image is scaled by the mask through
  // kBlendScale.
  common_->mask.draw(*result, *picture, common_->constants,
                     blendStateList->get(invert.value ? BuiltInShader::kInverseMaskState : BuiltInShader::kBlendScale));
  return result;
}

}  // namespace Effect
