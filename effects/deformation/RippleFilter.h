#pragma once

#include <memory>

#include "effect/EffectItemInteger.h"
#include "effect/EffectItemNumber.h"
#include "effects/anchor/MoveXYAnchorEffect.h"
#include "media/gpu/PixelShader.h"
#include "media/resource/ShaderStateResource.h"

namespace Gpu {
class Buffer;
}  // namespace Gpu

namespace Effect {

// "波紋": circular waves that spread from a centre at a speed and displace the pixels they pass.
class RippleFilter : public MoveXYAnchorEffect, public Resource::ShaderStateResource {
 public:
  static constexpr const wchar_t* kName = L"波紋";

  // The ripple shader with its 32-byte block: center float2, multiply float2, offset, rippleNum, interval,
  // amplifier (ints).
  struct CommonResource {
    Media::PixelShader ripple;
    std::shared_ptr<Gpu::Buffer> constants;
  };

  RippleFilter();
  std::shared_ptr<EffectBase> createInstance() override;
  ImageHolder& filterVideo(ImageHolder& result, Render::VideoRenderContext& context, ImageHolder&& input) override;
  void createShareResource() override;
  void shareResource(EffectBase* prototype) override;

  EffectItemNumber centerX{items, L"中心X", 0, -5000, 5000, 0.1};
  EffectItemNumber centerY{items, L"中心Y", 0, -5000, 5000, 0.1};
  EffectItemNumber width{items, L"幅", 30, 1, 400, 0.1};
  EffectItemNumber height{items, L"高さ", 15, -400, 400, 0.1};
  EffectItemNumber speed{items, L"速度", 150, -2000, 2000, 0.1};
  EffectItemInteger count{items, L"波紋数", 0};
  EffectItemInteger interval{items, L"波紋間隔", 0};
  EffectItemInteger decay{items, L"増幅減衰回数", 0};

  const std::shared_ptr<CommonResource>& getCommonResource() const { return common_; }

 private:
  std::unique_ptr<LinkedItems> link_ = makeLinkedItems({&centerX, &centerY});
  std::shared_ptr<CommonResource> common_;
};

}  // namespace Effect
