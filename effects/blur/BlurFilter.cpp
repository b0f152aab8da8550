/*
 * Applies a radial blur to a video image in one pixel-shader pass. createShareResource builds the
 * shader and a 32-byte constant buffer once on the prototype. shareResource hands that same
 * CommonResource to each instance, and an instance without one passes images through unchanged.
 * filterVideo reads the range, X, Y and fixed-size items for the frame and calls radialBlur.
 * radialBlur works out the output size and the shader's constants, and it may move the transform
 * centre held in the render context.
 */
#include "effects/blur/BlurFilter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "effects/DefaultEffect.h"
#include "effects/EffectShaders.h"
#include "effects/FilterPass.h"
#include "media/gpu/ConstantBufferCommon.h"
#include "media/gpu/ResourceBuffer.h"
#include "render/VideoRenderContext.h"

namespace Effect {
namespace {

// The layout of the 32-byte constant buffer created in createShareResource; the padding fills it
// to 32 bytes, and the static_assert keeps the struct and the buffer size in step.
struct RadialConstants {
  int32_t sampleNum;
  float sampleStep;
  float center[2];
  float offset[2];
  int32_t padding[2];
};
static_assert(sizeof(RadialConstants) == 32);

constexpr int32_t kMaxSide = static_cast<int32_t>(Media::ResourceBuffer::kMaxSide);

}  // namespace

BlurFilter::BlurFilter() : EffectBase(kName, kFilter, kVideo, kVideo, L"ぼかし") {}

std::shared_ptr<EffectBase> BlurFilter::createInstance() { return std::make_shared<BlurFilter>(); }

void BlurFilter::createShareResource() {
  auto common = std::make_shared<CommonResource>();
  common->radial.loadFromMemory(Shaders::RadialBlur_ps.data(), Shaders::RadialBlur_ps.size());
  Media::ConstantBufferCommon::create(common->constants, nullptr, sizeof(RadialConstants));
  common_ = std::move(common);
}

// The cast to a reference throws std::bad_cast if the prototype is not a BlurFilter; the resource
// is shared by pointer, not copied.
void BlurFilter::shareResource(EffectBase* prototype) { common_ = dynamic_cast<BlurFilter&>(*prototype).common_; }

std::shared_ptr<BlurFilter> BlurFilter::prototype() { return defaultEffect<BlurFilter>(kName); }

EffectBase::ImageHolder& BlurFilter::filterVideo(ImageHolder& result, Render::VideoRenderContext& context,
                                                 ImageHolder&& input) {
  result = std::move(input);
  if (!result || !common_) return result;
  // The transform centre is passed by reference so radialBlur can shift it when the output grows.
  result = radialBlur(*result, context.transform.cx, context.transform.cy,
                      static_cast<float>(range.getValue(context)), static_cast<float>(x.getValue(context)),
                      static_cast<float>(y.getValue(context)), fixedSize.value);
  return result;
}

EffectBase::ImageHolder BlurFilter::radialBlur(Media::ResourceBuffer& image, float& centreX, float& centreY,
                                               float amount, float x, float y, bool keepSize) {
  if (amount <= 0 || !common_) return image.clone();
  // At 100 percent every corner would land at infinity; the item stops at 80.
  amount = std::min(amount, 99.0f);
  const auto w = static_cast<float>(image.width), h = static_cast<float>(image.height);
  const int32_t iw = static_cast<int32_t>(image.width), ih = static_cast<int32_t>(image.height);
  const float cx = w / 2 + x, cy = h / 2 + y;
  // The scale that takes the centre to each corner: amount 20 gives 100 / 80 = 1.25, and the cap
  // of 99 gives at most 100.
  const float s = 100.0f / (100.0f - amount);
  // Where the corners land when the image is scaled by s about the centre.
  const auto right = static_cast<int32_t>(cx - (cx - w) * s + 0.5f);
  const auto left = static_cast<int32_t>(cx - s * cx - 0.5f);
  const auto top = static_cast<int32_t>(cy - s * cy - 0.5f);
  const auto bottom = static_cast<int32_t>(cy - (cy - h) * s + 0.5f);
  // Worked case: a 100x100 image with x = y = 0 and amount 20 has cx = 50, right = trunc(50 + 50 x
  // 1.25 + 0.5) = 112 and left = trunc(50 - 62.5 - 0.5) = -13, so R = 112 and L = -13; the bounds
  // never shrink inside the image.
  int32_t R = std::max(iw, right), L = std::min(0, left), T = std::min(0, top), B = std::max(ih, bottom);
  // The larger overhang on either side: max(13, 12) = 13 in the example above.
  const int32_t growX = std::max(std::abs(L), std::abs(R - iw));
  const int32_t growY = std::max(std::abs(T), std::abs(B - ih));
  RadialConstants block{};
  // One sample per pixel of the growth's diagonal, each axis capped at the image size, with at
  // least 10 samples: hypot(13, 13) = 18.4 gives 18, and sampleStep = 0.2 / 18.
  block.sampleNum = std::max(10, static_cast<int32_t>(std::hypot(static_cast<double>(std::min(growX, iw)),
                                                                 static_cast<double>(std::min(growY, ih)))));
  block.sampleStep = amount * 0.01f / static_cast<float>(block.sampleNum);
  // With keepSize the output is the input's own rectangle, so the offset is 0 and the centre is
  // left alone.
  if (keepSize) {
    L = T = 0;
    R = iw;
    B = ih;
  } else {
    // The output side is capped at kMaxSide measured from the left or top bound, so any excess is
    // cut on the far side.
    R = std::min(R, L + kMaxSide);
    B = std::min(B, T + kMaxSide);
    // The object's centre moves by half the net growth: in the example R + L - iw = -1, so centreX
    // rises by 0.5. Growth that is even on both sides leaves it unchanged.
    centreX -= static_cast<float>(R + L - iw) / 2;
    centreY -= static_cast<float>(B + T - ih) / 2;
  }
  // The centre is given in input pixels, and the offset places the output's first texel in the
  // same space; it is negative when the output grows left or up.
  block.center[0] = cx;
  block.center[1] = cy;
  block.offset[0] = static_cast<float>(L);
  block.offset[1] = static_cast<float>(T);
  // The output measures R - L by B - T, which is 125 x 125 in the example.
  return FilterPass::into(static_cast<uint32_t>(R - L), static_cast<uint32_t>(B - T), common_->radial, &image,
                          nullptr, common_->constants, &block);
}

}  // namespace Effect
