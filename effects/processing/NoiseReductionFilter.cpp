/*
 * Evens out small differences over a square neighbourhood, using one pixel shader shared by the
 * instances of a prototype. filterVideo packs the radius, the per-sample weight and the threshold
 * into the shared constant buffer, then draws into a new image.
 */
#include "effects/processing/NoiseReductionFilter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "effects/EffectShaders.h"
#include "media/gpu/ConstantBufferCommon.h"
#include "media/gpu/Direct3DService.h"
#include "media/gpu/ResourceBuffer.h"
#include "render/VideoRenderContext.h"

namespace Effect {

NoiseReductionFilter::NoiseReductionFilter() : EffectBase(kName, kFilter, kVideo, kVideo, L"加工") {}

std::shared_ptr<EffectBase> NoiseReductionFilter::createInstance() {
  return std::make_shared<NoiseReductionFilter>();
}

void NoiseReductionFilter::createShareResource() {
  auto common = std::make_shared<CommonResource>();
  common->smooth.loadFromMemory(Shaders::NoiseReduction_ps.data(), Shaders::NoiseReduction_ps.size());
  common_ = std::move(common);
}

void NoiseReductionFilter::shareResource(EffectBase* prototype) {
  common_ = dynamic_cast<NoiseReductionFilter&>(*prototype).common_;
}

EffectBase::ImageHolder& NoiseReductionFilter::filterVideo(ImageHolder& result, Render::VideoRenderContext& context,
                                                           ImageHolder&& input) {
  result = std::move(input);
  if (!result || !common_) return result;
  // Range 1 .. 8 rounds to a radius. Radius 2 gives a 5 by 5 square of 25 samples, so strength 100
  // gives a level of 0.04 per sample.
  const auto r = static_cast<int32_t>(std::lround(range.getValue(context)));
  const double side = 2.0 * r + 1.0;
  const float level = static_cast<float>(strength.getValue(context) * 0.01 / (side * side));
  // Threshold 20 gives a limit of 20/512, about 0.039.
  const float limit = static_cast<float>(threshold.getValue(context) * (1.0 / 512.0));
  // 16 bytes: the radius as int bits, then level, then limit, then zero padding. memcpy keeps the
  // int's bit pattern, where a float array would convert the value.
  uint8_t block[16] = {};
  std::memcpy(block, &r, 4);
  std::memcpy(block + 4, &level, 4);
  std::memcpy(block + 8, &limit, 4);
  // The shader reads the input while it writes, so the output goes to a separate buffer of the
  // same size, which then replaces the input.
  auto next = std::make_unique<Media::ResourceBuffer>(result->width, result->height);
  auto lock = Media::Direct3DService::Get().lock();
  Media::ConstantBufferCommon::update(shaderList->constantBuffer, block);
  common_->smooth.draw(*next, *result, shaderList->constantBuffer, nullptr);
  result = std::move(next);
  return result;
}

}  // namespace Effect
