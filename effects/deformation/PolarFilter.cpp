/*
 * Wraps the image around a centre into a square, with the width becoming the angle and the height
 * the radius. filterVideo derives a radius from zoom, the image size and the centre width, and
 * turns rotation and swirl into angles. It writes these into one 32-byte block and draws a single
 * pass with a mirror-border sampler into a new square image. The shader and buffer are made by the
 * prototype and shared with instances.
 */
#include "effects/deformation/PolarFilter.h"

#include <algorithm>
#include <cmath>

#include "effects/BuiltInShader.h"
#include "effects/EffectShaders.h"
#include "media/gpu/ConstantBufferCommon.h"
#include "media/gpu/Direct3DService.h"
#include "media/gpu/ResourceBuffer.h"
#include "render/VideoRenderContext.h"

namespace Effect {

namespace {

struct Constants {
  float rsize;
  float offset;
  float pix;
  float pia;
  float pio;
  float kx;
  float ky;
  float unused;
};
static_assert(sizeof(Constants) == 32);

constexpr double kPi = 3.14159265358979323846;

}  // namespace

PolarFilter::PolarFilter() : EffectBase(kName, kFilter, kVideo, kVideo, L"変形") {}

std::shared_ptr<EffectBase> PolarFilter::createInstance() { return std::make_shared<PolarFilter>(); }

void PolarFilter::createShareResource() {
  auto common = std::make_shared<CommonResource>();
  common->polar.loadFromMemory(Shaders::Polar_ps.data(), Shaders::Polar_ps.size());
  Media::ConstantBufferCommon::create(common->constants, nullptr, sizeof(Constants));
  common_ = std::move(common);
}

void PolarFilter::shareResource(EffectBase* prototype) { common_ = dynamic_cast<PolarFilter&>(*prototype).common_; }

EffectBase::ImageHolder& PolarFilter::filterVideo(ImageHolder& result, Render::VideoRenderContext& context,
                                                  ImageHolder&& input) {
  result = std::move(input);
  if (!result || !common_) return result;
  const double w = result->width, h = result->height;
  const double e = centerWidth.getValue(context);
  // For a 100x100 image at zoom 100 with centre width 0, r = 200 / pi, about 63.7.
  const double r = zoom.getValue(context) / 100.0 * (w + h) / kPi + e;
  double turn = rotation.getValue(context);
  // A negative rotation is wrapped into 0 to 360: -30 becomes 330 and -360 becomes 0.
  if (turn < 0) turn += 360.0 * std::ceil(-turn / 360.0);
  Constants block{};
  block.rsize = static_cast<float>(r);
  block.offset = static_cast<float>(e);
  // The rotation in radians plus a fixed 3.5 pi.
  block.pix = static_cast<float>(turn * 2.0 * kPi / 360.0 + 3.5 * kPi);
  // Swirl turns are spread over the ring between the centre width and the outer radius.
  const double pia = swirl.getValue(context) * 2.0 * kPi / (r - e);
  block.pia = static_cast<float>(pia);
  // The value is capped at the image width.
  block.pio = static_cast<float>(std::min(std::fabs(pia * w * 2.0 * std::sqrt(2.0) / (2.0 * kPi)), w));
  // kx is pixels of width per radian; ky maps the radius onto the height plus the centre width.
  block.kx = static_cast<float>(w / (2.0 * kPi));
  block.ky = static_cast<float>((h + e) / r);

  // The output is a new square, so the centre offset is reset.
  context.transform.cx = 0.0f;
  context.transform.cy = 0.0f;
  // The side is 2r rounded up, capped at 16384; in the example it is 128.
  const auto side = static_cast<uint32_t>(std::min(std::ceil(2.0 * r), 16384.0));
  auto next = std::make_unique<Media::ResourceBuffer>(side, side);
  Media::Direct3DService& direct3D = Media::Direct3DService::Get();
  auto lock = direct3D.lock();
  Media::ConstantBufferCommon::update(common_->constants, &block);
  direct3D.bindPixelSampler0(samplerStateList->get(BuiltInShader::kMirrorBorderSampler));
  common_->polar.draw(*next, *result, common_->constants, nullptr);
  result = std::move(next);
  return result;
}

}  // namespace Effect
