#pragma once

#include <memory>

#include "effect/EffectBase.h"
#include "effect/EffectItemNumber.h"
#include "media/gpu/PixelShader.h"

namespace Gpu {
class Buffer;
}  // namespace Gpu

namespace Effect {

// "凸エッジ": lights the inner edge of the silhouette along a direction, so the object looks raised.
class BevelFilter : public EffectBase {
 public:
  static constexpr const wchar_t* kName = L"凸エッジ";

  // The bevel shader with its 16-byte block: step float2, depth, sampleNum int.
  struct CommonResource {
    Media::PixelShader bevel;
    std::shared_ptr<Gpu::Buffer> constants;
  };

  BevelFilter();
  std::shared_ptr<EffectBase> createInstance() override;
  ImageHolder& filterVideo(ImageHolder& result, Render::VideoRenderContext& context, ImageHolder&& input) override;
  void createShareResource() override;
  void shareResource(EffectBase* prototype) override;

  EffectItemNumber width{items, L"幅", 4, 0, 100, 1};
  EffectItemNumber height{items, L"高さ", 1, 0, 3, 0.01};
  EffectItemNumber angle{items, L"角度", 45, -3600, 3600, 0.01};

  const std::shared_ptr<CommonResource>& getCommonResource() const { return common_; }

 private:
  std::shared_ptr<CommonResource> common_;
};

}  // namespace Effect
