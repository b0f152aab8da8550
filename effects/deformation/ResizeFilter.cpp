/*
 * Rescales the image on each axis with the built-in shaders and sampler states that this class
 * reaches through its two resource bases. The factor is either zoom times the X and Y percentages,
 * or zoom times a rounded pixel count divided by the current side. A factor of exactly 1 on both
 * axes returns the input untouched. A factor that is not positive, or an output under one pixel,
 * drops the image.
 */
#include "effects/deformation/ResizeFilter.h"

#include <algorithm>
#include <cmath>

#include "effects/BuiltInShader.h"
#include "media/gpu/ConstantBufferCommon.h"
#include "media/gpu/Direct3DService.h"
#include "media/gpu/ResourceBuffer.h"
#include "render/VideoRenderContext.h"

namespace Effect {

ResizeFilter::ResizeFilter() : EffectBase(kName, kFilter, kVideo, kVideo, L"変形") {}

std::shared_ptr<EffectBase> ResizeFilter::createInstance() { return std::make_shared<ResizeFilter>(); }

EffectBase::ImageHolder& ResizeFilter::filterVideo(ImageHolder& result, Render::VideoRenderContext& context,
                                                   ImageHolder&& input) {
  result = std::move(input);
  if (!result) return result;
  const double w = result->width, h = result->height;
  // In pixel mode, a width of 400 with X = 200 and zoom 100 gives sx = 0.5.
  const double k = zoom.getValue(context) * 0.01;
  double sx, sy;
  if (pixels.value) {
    sx = k * static_cast<double>(std::lround(x.getValue(context))) / w;
    sy = k * static_cast<double>(std::lround(y.getValue(context))) / h;
  } else {
    sx = k * x.getValue(context) * 0.01;
    sy = k * y.getValue(context) * 0.01;
  }
  if (sx == 1.0 && sy == 1.0) return result;
  // The negated comparisons also catch NaN, which fails every comparison.
  if (!(sx > 0.0) || !(sy > 0.0)) {
    result.reset();
    return result;
  }
  // Rounded to whole pixels: sx = 0.5 on a 401-wide image gives round(200.5) = 201.
  const double nw = std::round(sx * w), nh = std::round(sy * h);
  if (nw < 1.0 || nh < 1.0) {
    result.reset();
    return result;
  }
  // Sides beyond the GPU's limit are made at the limit: the whole image is squeezed into it rather than cut.
  const double limit = Media::ResourceBuffer::kMaxSide;
  const auto width = static_cast<uint32_t>(std::min(nw, limit));
  const auto height = static_cast<uint32_t>(std::min(nh, limit));
  auto next = std::make_unique<Media::ResourceBuffer>(width, height);
  Media::Direct3DService& direct3D = Media::Direct3DService::Get();
  auto lock = direct3D.lock();
  // Nearest mode copies through the point sampler into the smaller or larger target, so the
  // target's size alone sets the scale.
  if (nearest.value) {
    direct3D.bindPixelSampler0(samplerStateList->get(BuiltInShader::kPointSampler));
    shaderList->pixelShader(BuiltInShader::kTexturedCopy).draw(*next, *result, nullptr);
  } else {
    // The resample shader gets the source pixels per output pixel, so sx = 0.25 gives 4. A clamped
    // side uses side / limit instead, so the footprint still spans the whole squeezed image.
    const float inverseRatio[4] = {static_cast<float>(nw > limit ? w / limit : 1.0 / sx),
                                   static_cast<float>(nh > limit ? h / limit : 1.0 / sy), 0.0f, 0.0f};
    Media::ConstantBufferCommon::update(shaderList->constantBuffer, inverseRatio);
    direct3D.bindPixelSampler0(samplerStateList->get(BuiltInShader::kSamplerLinearClamp));
    shaderList->pixelShader(BuiltInShader::kResample).draw(*next, *result, shaderList->constantBuffer, nullptr);
  }
  result = std::move(next);
  return result;
}

}  // namespace Effect
