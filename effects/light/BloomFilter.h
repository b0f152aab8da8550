#pragma once

#include <memory>

#include "effect/EffectBase.h"
#include "effect/EffectItemCheck.h"
#include "effect/EffectItemColor.h"
#include "effect/EffectItemNumber.h"
#include "media/resource/ShaderResource.h"
#include "media/resource/ShaderStateResource.h"

namespace Effect {

// "発光": the image plus four widening layers of its blurred bright parts.
class BloomFilter : public EffectBase, public Resource::ShaderResource, public Resource::ShaderStateResource {
 public:
  static constexpr const wchar_t* kName = L"発光";

  BloomFilter();
  std::shared_ptr<EffectBase> createInstance() override;
  ImageHolder& filterVideo(ImageHolder& result, Render::VideoRenderContext& context, ImageHolder&& input) override;

  // The light (taken) blurred by the radius (growing unless keepSize) and added centred into the target.
  void addBlurredLight(Media::ResourceBuffer& target, ImageHolder light, int32_t radius, bool keepSize);

  EffectItemNumber strength{items, L"強さ", 100, 0, 500, 0.1};
  EffectItemNumber spread{items, L"拡散", 250, 10, 1000, 1};
  EffectItemNumber threshold{items, L"しきい値", 80, 0, 200, 0.1};
  EffectItemNumber speed{items, L"拡散速度", 0, 0, 60, 1};
  EffectItemColor color{items, L"光色", EffectItem::kColorOrNone};
  EffectItemCheck fixedSize{items, L"サイズ固定"};
};

}  // namespace Effect
