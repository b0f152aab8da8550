#include "effects/blur/BoxBlur.h"

#include <algorithm>

#include "effects/EffectShaders.h"
#include "media/gpu/ConstantBufferCommon.h"
#include "media/gpu/Direct3DService.h"
#include "media/gpu/ResourceBuffer.h"
#include "platform/gpu/Context.h"

namespace Effect {
namespace {

struct PassConstants {
  int32_t width;
  int32_t height;
  int32_t range;
  float divide;
};
static_assert(sizeof(PassConstants) == 16);

uint32_t grown(uint32_t side, int32_t radius) {
  return static_cast<uint32_t>(std::min<uint64_t>(uint64_t{side} + 2 * uint64_t(radius), Media::ResourceBuffer::kMaxSide));
}

}  // namespace

BoxBlur::BoxBlur() {
  const std::span<const uint32_t> pixel[3][2] = {{Shaders::BoxBlurExpandH_ps, Shaders::BoxBlurExpandV_ps},
                                                 {Shaders::BoxBlurTransparentH_ps, Shaders::BoxBlurTransparentV_ps},
                                                 {Shaders::BoxBlurClampH_ps, Shaders::BoxBlurClampV_ps}};
  const std::span<const uint32_t> compute[3][2] = {{Shaders::BoxBlurExpandH_cs, Shaders::BoxBlurExpandV_cs},
                                                   {Shaders::BoxBlurTransparentH_cs, Shaders::BoxBlurTransparentV_cs},
                                                   {Shaders::BoxBlurClampH_cs, Shaders::BoxBlurClampV_cs}};
  for (int mode = 0; mode < 3; ++mode) {
    for (int axis = 0; axis < 2; ++axis) {
      pixel_[mode][axis].loadFromMemory(pixel[mode][axis].data(), pixel[mode][axis].size());
    }
  }
  for (int mode = 0; mode < 3; ++mode) {
    for (int axis = 0; axis < 2; ++axis) {
      compute_[mode][axis].loadFromMemory(compute[mode][axis].data(), compute[mode][axis].size());
    }
  }
  Media::ConstantBufferCommon::create(constants_, nullptr, sizeof(PassConstants));
}

BoxBlur::~BoxBlur() = default;

void BoxBlur::splitRadius(int32_t range, float aspect, int32_t& horizontal, int32_t& vertical) {
  horizontal = vertical = range;
  const auto shortened = [&](float factor) {
    const float r = factor * static_cast<float>(range);
    return r < 1.0f ? 0 : static_cast<int32_t>(r);
  };
  if (aspect > 0) {
    vertical = shortened(1.0f - aspect);
  } else if (aspect < 0) {
    horizontal = shortened(1.0f + aspect);
  }
}

BoxBlur::Image BoxBlur::blur(Image image, int32_t range, float aspect, int mode, Engine engine) {
  if (range <= 0 || !image) return image;
  int32_t h, v;
  splitRadius(range, aspect, h, v);
  const bool compute =
      engine == Engine::kAuto ? int64_t{h} + v >= kComputeThreshold : engine == Engine::kCompute;
  image = pass(std::move(image), v - v / 2, mode, true, compute);
  image = pass(std::move(image), h - h / 2, mode, false, compute);
  image = pass(std::move(image), v / 2, mode, true, compute);
  return pass(std::move(image), h / 2, mode, false, compute);
}

BoxBlur::Image BoxBlur::blurSinglePass(Image image, int32_t radius, Engine engine) {
  if (radius <= 0 || !image) return image;
  const bool compute = engine == Engine::kAuto ? radius >= kComputeThreshold : engine == Engine::kCompute;
  image = pass(std::move(image), radius, kExpand, true, compute);
  return pass(std::move(image), radius, kExpand, false, compute);
}

BoxBlur::Image BoxBlur::pass(Image image, int32_t radius, int mode, bool vertical, bool compute) {
  if (radius <= 0 || !image || !image->texture) return image;
  radius = std::min(radius, kMaxPassRadius);
  mode = std::clamp(mode, 0, 2);
  uint32_t width = image->width, height = image->height;
  if (mode == kExpand) (vertical ? height : width) = grown(vertical ? height : width, radius);
  // Every texel of the output is written: a texture of the pool, not cleared.
  auto out = Media::ResourceBuffer::createOverwritten(width, height);
  const PassConstants block = {static_cast<int32_t>(out->width), static_cast<int32_t>(out->height), radius,
                               1.0f / static_cast<float>(2 * radius + 1)};
  const int axis = vertical ? 1 : 0;
  Media::Direct3DService& direct3D = Media::Direct3DService::Get();
  auto lock = direct3D.lock();
  Media::ConstantBufferCommon::update(constants_, &block);
  if (compute) {
    Gpu::Context& context = *direct3D.context;
    context.setConstantBuffers(Gpu::ShaderStage::kCompute, 0, 1, &constants_);
    context.setShaderResources(Gpu::ShaderStage::kCompute, 0, 1, &image->createShaderResourceView());
    context.setComputeUnorderedAccessViews(0, 1, &out->createUnorderedAccessView());
    // One invocation per line across the pass, 16 to a group (effects/shaders/BoxBlurCompute.hlsli).
    const uint32_t lines = vertical ? out->width : out->height;
    compute_[mode][axis].dispatch((lines + kLinesPerGroup - 1) / kLinesPerGroup, 1, 1);
    const std::shared_ptr<Gpu::ShaderResourceView> noView;
    const std::shared_ptr<Gpu::UnorderedAccessView> noTarget;
    context.setShaderResources(Gpu::ShaderStage::kCompute, 0, 1, &noView);
    context.setComputeUnorderedAccessViews(0, 1, &noTarget);
  } else {
    pixel_[mode][axis].draw(*out, *image, constants_, nullptr);
  }
  return out;
}

}  // namespace Effect
