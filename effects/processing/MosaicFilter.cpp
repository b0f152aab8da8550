/*
 * Averages the image in blocks of a by a pixels in three passes: reduce each block's rows, then
 * its columns, to one texel per block, then expand the reduced image back to full size with the
 * mosaic shader. The shared constant buffer is rewritten before each pass, all under one lock.
 */
#include "effects/processing/MosaicFilter.h"

#include <cmath>

#include "effects/BuiltInShader.h"
#include "effects/EffectShaders.h"
#include "media/gpu/ConstantBufferCommon.h"
#include "media/gpu/Direct3DService.h"
#include "media/gpu/ResourceBuffer.h"
#include "render/VideoRenderContext.h"

namespace Effect {

MosaicFilter::MosaicFilter() : EffectBase(kName, kFilter, kVideo, kVideo, L"加工") {}

std::shared_ptr<EffectBase> MosaicFilter::createInstance() { return std::make_shared<MosaicFilter>(); }

void MosaicFilter::createShareResource() {
  auto common = std::make_shared<CommonResource>();
  common->mosaic.loadFromMemory(Shaders::Mosaic_ps.data(), Shaders::Mosaic_ps.size());
  common_ = std::move(common);
}

void MosaicFilter::shareResource(EffectBase* prototype) { common_ = dynamic_cast<MosaicFilter&>(*prototype).common_; }

EffectBase::ImageHolder& MosaicFilter::filterVideo(ImageHolder& result, Render::VideoRenderContext& context,
                                                   ImageHolder&& input) {
  result = std::move(input);
  if (!result || !common_) return result;
  const int64_t a = std::lround(size.getValue(context));
  // The size is rounded to whole pixels; 1 or less passes the image through unchanged.
  if (a <= 1) return result;
  const int64_t w = result->width, h = result->height;
  // The remainders split on both sides centre the grid.
  const int64_t ox = (w % (2 * a)) / 2, oy = (h % (2 * a)) / 2;
  // Example: width 100 and a of 12 give 100 % 24 = 4, so ox is 2. Cells start at ox - a = -10, so
  // 10 columns cover -10..110, with partial cells at both edges.
  const auto rows = static_cast<uint32_t>(h / a + 2), columns = static_cast<uint32_t>(w / a + 2);
  const std::shared_ptr<Gpu::Buffer>& constants = shaderList->constantBuffer;

  auto lock = Media::Direct3DService::Get().lock();
  auto tall = std::make_unique<Media::ResourceBuffer>(result->width, rows);
  const int32_t vertical[4] = {static_cast<int32_t>(a), static_cast<int32_t>(oy - a), 0, 0};
  Media::ConstantBufferCommon::update(constants, vertical);
  // The first pass keeps the full width and reduces each column to one texel per block row, with
  // the cells starting at oy - a.
  shaderList->pixelShader(BuiltInShader::kReduceVertical).draw(*tall, *result, constants, nullptr);
  auto reduced = std::make_unique<Media::ResourceBuffer>(columns, rows);
  const int32_t horizontal[4] = {static_cast<int32_t>(a), static_cast<int32_t>(ox - a), 0, 0};
  Media::ConstantBufferCommon::update(constants, horizontal);
  shaderList->pixelShader(BuiltInShader::kReduceHorizontal).draw(*reduced, *tall, constants, nullptr);

  // a - ox is how far image pixel 0 lies into cell 0 (10 in the example); likewise a - oy for
  // rows.
  const float block[4] = {static_cast<float>(a - ox), static_cast<float>(a - oy), static_cast<float>(a), 0.0f};
  auto next = std::make_unique<Media::ResourceBuffer>(result->width, result->height);
  Media::ConstantBufferCommon::update(constants, block);
  common_->mosaic.draw(*next, *reduced, constants, nullptr);
  result = std::move(next);
  return result;
}

}  // namespace Effect
