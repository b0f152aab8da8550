/*
 * Grows the image by rounded pixel margins. It draws the image into a larger GPU buffer with one
 * of two built-in copy shaders, chosen by the fill check.
 */
#include "effects/basic/BasicExpand.h"

#include <cmath>
#include <cstring>

#include "effects/BuiltInShader.h"
#include "media/gpu/ConstantBufferCommon.h"
#include "media/gpu/Direct3DService.h"
#include "media/gpu/ResourceBuffer.h"
#include "render/VideoRenderContext.h"

namespace Effect {
namespace {

// Halves away from zero, as pixel counts are rounded.
int32_t roundPixels(double v) { return static_cast<int32_t>(v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5)); }

}  // namespace

BasicExpand::BasicExpand() : EffectBase(kName, kFilter, kVideo, kVideo, L"基本効果") {}

std::shared_ptr<EffectBase> BasicExpand::createInstance() { return std::make_shared<BasicExpand>(); }

EffectBase::ImageHolder& BasicExpand::filterVideo(ImageHolder& result, Render::VideoRenderContext& context,
                                                  ImageHolder&& input) {
  result = std::move(input);
  if (!result) return result;
  const int32_t t = roundPixels(top.getValue(context));
  const int32_t b = roundPixels(bottom.getValue(context));
  const int32_t l = roundPixels(left.getValue(context));
  const int32_t r = roundPixels(right.getValue(context));
  // Only when all four margins round to zero is the image returned as it is; 0.4 rounds to 0 and
  // 0.5 to 1.
  if (t <= 0 && b <= 0 && l <= 0 && r <= 0) return result;

  Media::ResourceBuffer& image = *result;
  // Example: a 100x50 image with left and right 10 and top and bottom 5 becomes 120x60.
  auto expanded = std::make_unique<Media::ResourceBuffer>(static_cast<uint32_t>(l) + image.width + r,
                                                          static_cast<uint32_t>(t) + image.height + b);
  // The negated left and top margins go to the shader as the offset between output and source
  // pixels.
  const int32_t offset[4] = {-l, -t, 0, 0};
  // The device lock is held across both the constant-buffer update and the draw.
  auto lock = Media::Direct3DService::Get().lock();
  Media::ConstantBufferCommon::update(shaderList->constantBuffer, offset);
  shaderList->pixelShader(fill.value ? BuiltInShader::kClampedOffsetCopy : BuiltInShader::kOffsetCopy)
      .draw(*expanded, image, shaderList->constantBuffer, nullptr);
  result = std::move(expanded);
  return result;
}

}  // namespace Effect
