#include "effects/key/ChromaKeyFilter.h"

#include <cmath>

#include "effects/DefaultEffect.h"
#include "effects/EffectShaders.h"
#include "effects/FilterPass.h"
#include "media/gpu/ConstantBufferCommon.h"
#include "media/gpu/ResourceBuffer.h"
#include "platform/gpu/Types.h"
#include "render/VideoRenderContext.h"

namespace Effect {
namespace {

struct KeyConstants {
  float keyH, keyS, lenH, lenS, keyU, keyV;
  int32_t range;
  float divide;
  float correct;
  float transparent;
  int32_t padding[2];
};
static_assert(sizeof(KeyConstants) == 48);

}  // namespace

ChromaKeyFilter::ChromaKeyFilter() : EffectBase(kName, kFilter, kVideo, kVideo, L"抽出") { key.noColor = true; }

std::shared_ptr<EffectBase> ChromaKeyFilter::createInstance() { return std::make_shared<ChromaKeyFilter>(); }

void ChromaKeyFilter::createShareResource() {
  auto common = std::make_shared<CommonResource>();
  common->keyMap.loadFromMemory(Shaders::ChromaKeyMap_ps.data(), Shaders::ChromaKeyMap_ps.size());
  common->combine.loadFromMemory(Shaders::ChromaKeyCombine_ps.data(), Shaders::ChromaKeyCombine_ps.size());
  common->combineBoundary.loadFromMemory(Shaders::ChromaKeyCombineBoundary_ps.data(),
                                         Shaders::ChromaKeyCombineBoundary_ps.size());
  Media::ConstantBufferCommon::create(common->constants, nullptr, sizeof(KeyConstants));
  common_ = std::move(common);
}

void ChromaKeyFilter::shareResource(EffectBase* prototype) {
  common_ = dynamic_cast<ChromaKeyFilter&>(*prototype).common_;
}

std::shared_ptr<ChromaKeyFilter> ChromaKeyFilter::prototype() { return defaultEffect<ChromaKeyFilter>(kName); }

EffectBase::ImageHolder ChromaKeyFilter::makeKeyMap(Media::ResourceBuffer& image, const FilterMath::Rgb& keyColor,
                                                    float hueRange, float saturationRange, int32_t boundaryRange,
                                                    bool correct, bool transparent) {
  const FilterMath::YCbCr c = FilterMath::toYCbCr(keyColor);
  KeyConstants block{};
  block.keyS = std::hypot(c.cb, c.cr);
  // A grey key has no hue (what the arithmetic leaves of its colour difference is noise): hue 0, as the key
  // map gives grey pixels.
  block.keyH = block.keyS > 1e-6f ? std::atan2(c.cr, c.cb) / static_cast<float>(M_PI) : 0.0f;
  // A grey key has no saturation to divide by.
  if (block.keyS < 0.001f) block.keyS = 0.001f;
  block.lenH = hueRange / 256;
  block.lenS = saturationRange * block.keyS / 256;
  block.keyU = c.cb;
  block.keyV = c.cr;
  block.range = boundaryRange;
  const float span = static_cast<float>(2 * boundaryRange + 1);
  block.divide = 1 / (span * span);
  block.correct = correct ? 1.0f : 0.0f;
  block.transparent = transparent ? 0.0f : 1.0f;
  // The map holds signed colour differences: half float whatever the working format, as 8 bits would clamp
  // them to 0 and turn every colour with a negative one towards another hue.
  return FilterPass::into(image.width, image.height, common_->keyMap, &image, nullptr, common_->constants, &block,
                          Gpu::Format::kR16G16B16A16Float);
}

EffectBase::ImageHolder& ChromaKeyFilter::filterVideo(ImageHolder& result, Render::VideoRenderContext& context,
                                                      ImageHolder&& input) {
  result = std::move(input);
  if (!result || !common_ || key.noColor) return result;
  const int32_t r = FilterMath::roundHalfAway(boundary.getValue(context));
  ImageHolder keyMap = makeKeyMap(*result, FilterMath::toRgb(key), static_cast<float>(hueRange.getValue(context)),
                                  static_cast<float>(saturationRange.getValue(context)), r, correctColor.value,
                                  correctTransparency.value);
  // The constants makeKeyMap left bound are the combine's too.
  result = FilterPass::into(result->width, result->height, r < 1 ? common_->combine : common_->combineBoundary,
                            result.get(), keyMap.get(), common_->constants);
  return result;
}

}  // namespace Effect
