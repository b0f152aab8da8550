/*
 * Gives the silhouette a raised inner edge with one bevel pixel shader drawn from the input into a
 * new image of the same size. The shader and its 16-byte constant buffer are made once by the
 * prototype and shared with instances through shareResource. filterVideo turns angle into a
 * sampling direction, width into a sample count and height into a per-sample depth. It returns the
 * input unchanged when resources are missing or the sample count comes out as zero.
 */
#include "effects/decoration/BevelFilter.h"

#include <algorithm>
#include <cmath>

#include "effects/EffectShaders.h"
#include "media/gpu/ConstantBufferCommon.h"
#include "media/gpu/Direct3DService.h"
#include "media/gpu/ResourceBuffer.h"
#include "render/VideoRenderContext.h"
#include "system/Matrix4.h"

namespace Effect {

namespace {

// Matches the shader's 16-byte block checked by the static_assert.
struct Constants {
  float step[2];
  float depth;
  int32_t sampleNum;
};
static_assert(sizeof(Constants) == 16);

}  // namespace

BevelFilter::BevelFilter() : EffectBase(kName, kFilter, kVideo, kVideo, L"装飾") {}

std::shared_ptr<EffectBase> BevelFilter::createInstance() { return std::make_shared<BevelFilter>(); }

void BevelFilter::createShareResource() {
  auto common = std::make_shared<CommonResource>();
  common->bevel.loadFromMemory(Shaders::Bevel_ps.data(), Shaders::Bevel_ps.size());
  Media::ConstantBufferCommon::create(common->constants, nullptr, sizeof(Constants));
  common_ = std::move(common);
}

void BevelFilter::shareResource(EffectBase* prototype) { common_ = dynamic_cast<BevelFilter&>(*prototype).common_; }

EffectBase::ImageHolder& BevelFilter::filterVideo(ImageHolder& result, Render::VideoRenderContext& context,
                                                  ImageHolder&& input) {
  result = std::move(input);
  if (!result || !common_) return result;
  const float theta = System::toRadians(static_cast<float>(angle.getValue(context)));
  // Never wider than half the smaller side.
  const int64_t e = std::min({std::lround(width.getValue(context)), static_cast<long>(result->width / 2),
                              static_cast<long>(result->height / 2)});
  // A width that rounds to 0, or an image under 2 pixels on a side, gives e = 0 and leaves the
  // image as it was.
  if (e <= 0) return result;
  Constants block{};
  // The step is a unit vector at right angles to the angle; at the default 45 degrees it is about
  // (-0.707, 0.707).
  block.step[0] = -std::sin(theta);
  block.step[1] = std::cos(theta);
  block.sampleNum = static_cast<int32_t>(e);
  // The height is split over the samples: height 1 with e = 4 gives a depth of 0.125 per sample.
  block.depth = static_cast<float>(height.getValue(context) * 0.5 / static_cast<double>(e));
  auto next = std::make_unique<Media::ResourceBuffer>(result->width, result->height);
  // The lock is held to the end of the method, across the buffer update and the draw that reads
  // it.
  auto lock = Media::Direct3DService::Get().lock();
  Media::ConstantBufferCommon::update(common_->constants, &block);
  common_->bevel.draw(*next, *result, common_->constants, nullptr);
  result = std::move(next);
  return result;
}

}  // namespace Effect
