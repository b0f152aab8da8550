#pragma once

#include <memory>

#include "effect/EffectBase.h"
#include "effect/EffectItemCheck.h"
#include "effect/EffectItemColor.h"
#include "effect/EffectItemNumber.h"
#include "media/gpu/PixelShader.h"
#include "media/resource/ShaderResource.h"
#include "media/resource/ShaderStateResource.h"

namespace Effect {

// "ライト": light along the inner and outer edges of the shape (backlight: from behind it).
class LightFilter : public EffectBase, public Resource::ShaderResource, public Resource::ShaderStateResource {
 public:
  static constexpr const wchar_t* kName = L"ライト";

  // Five box passes and their 32-byte block: color float4, range int, divide float.
  struct CommonResource {
    Media::PixelShader growBoxHorizontal;
    Media::PixelShader growAlphaBoxVertical;
    Media::PixelShader boxHorizontal;
    Media::PixelShader alphaBoxVertical;
    Media::PixelShader inverseAlphaBoxVertical;
    std::shared_ptr<Gpu::Buffer> constants;
  };

  LightFilter();
  std::shared_ptr<EffectBase> createInstance() override;
  ImageHolder& filterVideo(ImageHolder& result, Render::VideoRenderContext& context, ImageHolder&& input) override;
  void createShareResource() override;
  void shareResource(EffectBase* prototype) override;

  EffectItemNumber strength{items, L"強さ", 100, 0, 300, 0.1};
  EffectItemNumber spread{items, L"拡散", 25, 0, 500, 1};
  EffectItemNumber ratio{items, L"比率", 0, -100, 100, 0.1};
  EffectItemCheck backlight{items, L"逆光"};
  EffectItemColor color{items, L"色"};

  const std::shared_ptr<CommonResource>& getCommonResource() const { return common_; }

 private:
  std::shared_ptr<CommonResource> common_;
};

}  // namespace Effect
