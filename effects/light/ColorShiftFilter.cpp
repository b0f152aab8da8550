/*
 * Shifts two colour channels in opposite directions along an angle, in one pixel-shader pass.
 * createShareResource builds the shader and its 48-byte constant buffer once, and shareResource
 * hands them on from the prototype. filterVideo passes the input through until they exist. The
 * output grows by the rounded-up shift on each side, and the constant block gives the shader the
 * input's inverse size, where the input lies in the larger output, each channel's texture offset,
 * the strength and a mode.
 */
#include "effects/light/ColorShiftFilter.h"

#include <cmath>

#include "effects/BuiltInShader.h"
#include "effects/EffectShaders.h"
#include "effects/FilterPass.h"
#include "media/gpu/ConstantBufferCommon.h"
#include "media/gpu/Direct3DService.h"
#include "media/gpu/ResourceBuffer.h"
#include "render/VideoRenderContext.h"

namespace Effect {
namespace {

// The layout has to match the shader's block: five float2 make 40 bytes, and alpha and mode take
// it to 48, which the static_assert keeps.
struct ShiftConstants {
  float inverseSize[2];
  float offset[2];
  float offsetR[2];
  float offsetG[2];
  float offsetB[2];
  float alpha;
  int32_t mode;
};
static_assert(sizeof(ShiftConstants) == 48);

}  // namespace

ColorShiftFilter::ColorShiftFilter() : EffectBase(kName, kFilter, kVideo, kVideo, L"光効果") {}

std::shared_ptr<EffectBase> ColorShiftFilter::createInstance() { return std::make_shared<ColorShiftFilter>(); }

void ColorShiftFilter::createShareResource() {
  auto common = std::make_shared<CommonResource>();
  common->shift.loadFromMemory(Shaders::ColorShift_ps.data(), Shaders::ColorShift_ps.size());
  Media::ConstantBufferCommon::create(common->constants, nullptr, sizeof(ShiftConstants));
  common_ = std::move(common);
}

void ColorShiftFilter::shareResource(EffectBase* prototype) {
  common_ = dynamic_cast<ColorShiftFilter&>(*prototype).common_;
}

EffectBase::ImageHolder& ColorShiftFilter::filterVideo(ImageHolder& result, Render::VideoRenderContext& context,
                                                       ImageHolder&& input) {
  result = std::move(input);
  // Kinds 0 to 5 are accepted. kind % 3 picks the channel pair and kind / 3 picks the mode, 0 for
  // kinds 0–2 and 1 for kinds 3–5.
  if (!result || !common_ || kind.value < 0 || kind.value > 5) return result;
  Media::ResourceBuffer& image = *result;
  const auto a = static_cast<float>(angle.getValue(context) * M_PI / 180);
  const auto d = static_cast<float>(distance.getValue(context));
  // An angle of 90 and a distance of 5 give dx = -5 and a dy that is near zero.
  const float dx = -std::sin(a) * d, dy = std::cos(a) * d;
  // The 0.001 keeps float noise from adding a pixel: in the example, u = ceil(4.999) = 5 and t =
  // ceil(-0.001…) = 0.
  const auto u = static_cast<int32_t>(std::ceil(std::fabs(dx) - 0.001f));
  const auto t = static_cast<int32_t>(std::ceil(std::fabs(dy) - 0.001f));
  const auto w = static_cast<float>(image.width), h = static_cast<float>(image.height);
  ShiftConstants block{};
  block.inverseSize[0] = 1 / w;
  block.inverseSize[1] = 1 / h;
  // Negative margins map each output pixel back to the input, which sits u and t pixels in.
  block.offset[0] = static_cast<float>(-u);
  block.offset[1] = static_cast<float>(-t);
  block.alpha = static_cast<float>(strength.getValue(context) * 0.01);
  block.mode = kind.value / 3;
  // The shift as a texture-coordinate fraction of the input, for example 5 pixels over a 100-pixel
  // width is 0.05.
  const float U = dx / w, V = dy / h;
  float* first = nullptr;
  float* second = nullptr;
  // The channel outside the pair keeps the zero offset from block{} and stays in place.
  switch (kind.value % 3) {
    case 0:  // red and green
      first = block.offsetR;
      second = block.offsetG;
      break;
    case 1:  // red and blue
      first = block.offsetR;
      second = block.offsetB;
      break;
    default:  // green and blue
      first = block.offsetG;
      second = block.offsetB;
      break;
  }
  first[0] = U;
  first[1] = V;
  second[0] = -U;
  second[1] = -V;
  Media::Direct3DService& direct3D = Media::Direct3DService::Get();
  auto lock = direct3D.lock();
  direct3D.bindPixelSampler0(samplerStateList->get(BuiltInShader::kSamplerLinearBorder));
  // The result becomes a new buffer, widened by 2u and 2t.
  result = FilterPass::into(image.width + 2 * u, image.height + 2 * t, common_->shift, &image, nullptr,
                            common_->constants, &block);
  return result;
}

}  // namespace Effect
