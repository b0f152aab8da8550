/*
 * Blurs an image along one direction in a single GPU pass. createShareResource loads the shader
 * and a 32-byte constant buffer once, and shareResource hands them to copies. directionBlur fills
 * the constant block with the per-sample step, the sample count and the centring offset, then
 * draws into a new buffer. That buffer is larger by the blur's extent unless the size is fixed.
 */
#include "effects/blur/BlurDirectionFilter.h"

#include <algorithm>
#include <cmath>

#include "effects/EffectShaders.h"
#include "effects/FilterPass.h"
#include "media/gpu/ConstantBufferCommon.h"
#include "media/gpu/ResourceBuffer.h"
#include "render/VideoRenderContext.h"

namespace Effect {
namespace {

// Mirrors the shader's constant block; the padding brings it to the 32 bytes checked below.
struct DirectionConstants {
  float offset[2];
  float step[2];
  float stepRatio;
  int32_t sampleNum;
  int32_t padding[2];
};
static_assert(sizeof(DirectionConstants) == 32);

}  // namespace

BlurDirectionFilter::BlurDirectionFilter() : EffectBase(kName, kFilter, kVideo, kVideo, L"ぼかし") {}

std::shared_ptr<EffectBase> BlurDirectionFilter::createInstance() {
  return std::make_shared<BlurDirectionFilter>();
}

void BlurDirectionFilter::createShareResource() {
  auto common = std::make_shared<CommonResource>();
  common->direction.loadFromMemory(Shaders::DirectionBlur_ps.data(), Shaders::DirectionBlur_ps.size());
  Media::ConstantBufferCommon::create(common->constants, nullptr, sizeof(DirectionConstants));
  common_ = std::move(common);
}

void BlurDirectionFilter::shareResource(EffectBase* prototype) {
  common_ = dynamic_cast<BlurDirectionFilter&>(*prototype).common_;
}

EffectBase::ImageHolder& BlurDirectionFilter::filterVideo(ImageHolder& result, Render::VideoRenderContext& context,
                                                          ImageHolder&& input) {
  result = std::move(input);
  if (!result || !common_) return result;
  result = directionBlur(*result, static_cast<float>(range.getValue(context)),
                         static_cast<float>(angle.getValue(context)), 1.0f, fixedSize.value);
  return result;
}

EffectBase::ImageHolder BlurDirectionFilter::directionBlur(Media::ResourceBuffer& image, float amount, float degrees,
                                                           float stepRatio, bool keepSize) {
  // With no blur amount or no shared resources the result is a copy, so the caller always gets a
  // new image.
  if (amount <= 0 || !common_) return image.clone();
  const float a = degrees * 0.017453292f;
  // 0 degrees gives (0, amount), a vertical vector; 90 degrees gives about (-amount, 0).
  const float dx = -std::sin(a) * amount, dy = std::cos(a) * amount;
  const auto w = static_cast<float>(image.width), h = static_cast<float>(image.height);
  uint32_t outW = image.width, outH = image.height;
  if (!keepSize) {
    // Example: amount 20 at 0 degrees gives dx = 0 and dy = 20, so a 100x100 image grows to
    // 100x140.
    outW += 2 * static_cast<uint32_t>(std::ceil(std::fabs(dx)));
    outH += 2 * static_cast<uint32_t>(std::ceil(std::fabs(dy)));
  }
  DirectionConstants block{};
  // Uses at least 5 samples, otherwise one per pixel of amount capped by the image diagonal; in
  // the example, 20 samples with a step of (0, 1).
  block.sampleNum = std::max(5, static_cast<int32_t>(std::ceil(std::min(amount, std::hypot(w, h)))));
  const auto n = static_cast<float>(block.sampleNum);
  block.step[0] = dx / n;
  block.step[1] = dy / n;
  block.stepRatio = stepRatio;
  auto out = Media::ResourceBuffer::createOverwritten(outW, outH);
  // The offset centres the source in the larger output; in the example it is (100 - 140) / 2 = -20
  // on y.
  block.offset[0] = (w - static_cast<float>(out->width)) / 2;
  block.offset[1] = (h - static_cast<float>(out->height)) / 2;
  FilterPass::onto(*out, common_->direction, &image, nullptr, common_->constants, &block, nullptr);
  return out;
}

}  // namespace Effect
