/*
 * Draws circular waves that spread from a centre and displace the pixels they cross, with one
 * shared ripple shader. createShareResource loads the shader and a 32-byte constant buffer on the
 * prototype, and shareResource copies that pointer to each instance. filterVideo fills the block
 * for each frame from the items and the time since the object started, and draws into a buffer of
 * the same size. Without a CommonResource the image passes unchanged.
 */
#include "effects/deformation/RippleFilter.h"

#include <algorithm>

#include "effects/BuiltInShader.h"
#include "effects/EffectShaders.h"
#include "media/gpu/ConstantBufferCommon.h"
#include "media/gpu/Direct3DService.h"
#include "media/gpu/ResourceBuffer.h"
#include "render/VideoRenderContext.h"

namespace Effect {

namespace {

// Field order and sizes match the shader's block: two float2 values, one float, three ints, 32
// bytes in all.
struct Constants {
  float center[2];
  float multiply[2];
  float offset;
  int32_t rippleNum;
  int32_t interval;
  int32_t amplifier;
};
static_assert(sizeof(Constants) == 32);

}  // namespace

// Sets the limits that filterVideo clamps the integer items to, and lets the position anchor drag
// centerX and centerY.
RippleFilter::RippleFilter() : MoveXYAnchorEffect(kName, kFilter, kVideo, kVideo, L"変形") {
  positionItems = link_.get();
  count.minimum = 0;
  count.maximum = 100;
  interval.minimum = 0;
  interval.maximum = 100;
  decay.minimum = -100;
  decay.maximum = 100;
}

std::shared_ptr<EffectBase> RippleFilter::createInstance() { return std::make_shared<RippleFilter>(); }

void RippleFilter::createShareResource() {
  auto common = std::make_shared<CommonResource>();
  common->ripple.loadFromMemory(Shaders::Ripple_ps.data(), Shaders::Ripple_ps.size());
  Media::ConstantBufferCommon::create(common->constants, nullptr, sizeof(Constants));
  common_ = std::move(common);
}

void RippleFilter::shareResource(EffectBase* prototype) { common_ = dynamic_cast<RippleFilter&>(*prototype).common_; }

EffectBase::ImageHolder& RippleFilter::filterVideo(ImageHolder& result, Render::VideoRenderContext& context,
                                                   ImageHolder&& input) {
  result = std::move(input);
  if (!result || !common_) return result;
  const double t = context.rate != 0
                       ? static_cast<double>(context.frame - context.objectFrames.start) * context.scale / context.rate
                       : 0.0;
  Constants block{};
  // The centre is measured from the top-left of the image: half the size plus the item's offset.
  block.center[0] = static_cast<float>(result->width) / 2.0f + static_cast<float>(centerX.getValue(context));
  block.center[1] = static_cast<float>(result->height) / 2.0f + static_cast<float>(centerY.getValue(context));
  // A width of 30 gives 1/60, and a height of 15 gives 7.5.
  block.multiply[0] = static_cast<float>(1.0 / (width.getValue(context) * 2.0));
  block.multiply[1] = static_cast<float>(height.getValue(context) * 0.5);
  // The offset grows with time: at 2 seconds with speed 150 it is 300.
  block.offset = static_cast<float>(t * speed.getValue(context));
  // Integer items are stored as read: the products stay within range only for values within the limits.
  const auto limited = [](const EffectItemInteger& item) { return std::clamp(item.value, item.minimum, item.maximum); };
  // With interval 2, count 3 and decay -1, the block gets interval 3, rippleNum 9 and amplifier
  // -3.
  const int32_t k = limited(interval) + 1;
  block.interval = k;
  block.rippleNum = k * limited(count);
  block.amplifier = k * limited(decay);

  auto next = std::make_unique<Media::ResourceBuffer>(result->width, result->height);
  Media::Direct3DService& direct3D = Media::Direct3DService::Get();
  auto lock = direct3D.lock();
  Media::ConstantBufferCommon::update(common_->constants, &block);
  // The border sampler applies to pixels that the displacement pulls in from outside the image.
  direct3D.bindPixelSampler0(samplerStateList->get(BuiltInShader::kSamplerLinearBorder));
  common_->ripple.draw(*next, *result, common_->constants, nullptr);
  result = std::move(next);
  return result;
}

}  // namespace Effect
