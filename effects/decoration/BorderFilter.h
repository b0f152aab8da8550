#pragma once

#include <memory>

#include "effect/EffectBase.h"
#include "effect/EffectItemColor.h"
#include "effect/EffectItemNumber.h"
#include "media/gpu/PixelShader.h"
#include "media/resource/ShaderResource.h"
#include "media/resource/ShaderStateResource.h"

namespace Gpu {
class Buffer;
}  // namespace Gpu

namespace Effect {

// "縁取り": surrounds the object's silhouette with a coloured border of a size and a softness; the image grows by
// the size on every side. Large sizes run on an image reduced by an integer factor.
class BorderFilter : public EffectBase, public Resource::ShaderResource, public Resource::ShaderStateResource {
 public:
  static constexpr const wchar_t* kName = L"縁取り";
  // Sizes above this run on a reduced image.
  static constexpr int32_t kDirectLimit = 40;

  // The direct and the reduced border shaders with their 64-byte block: color float4, offset float2, step
  // float2, ratio float2, range int, inverseRange, limit.
  struct CommonResource {
    Media::PixelShader direct;
    Media::PixelShader reduced;
    std::shared_ptr<Gpu::Buffer> constants;
  };

  BorderFilter();
  std::shared_ptr<EffectBase> createInstance() override;
  ImageHolder& filterVideo(ImageHolder& result, Render::VideoRenderContext& context, ImageHolder&& input) override;
  void createShareResource() override;
  void shareResource(EffectBase* prototype) override;

  EffectItemNumber size{items, L"サイズ", 5, 0, 500, 1};
  EffectItemNumber blur{items, L"ぼかし", 5, 0, 100, 1};
  EffectItemColor color{items, L"縁色"};

  const std::shared_ptr<CommonResource>& getCommonResource() const { return common_; }

 private:
  std::shared_ptr<CommonResource> common_;
};

}  // namespace Effect
