#pragma once

#include <memory>

#include "effect/EffectBase.h"
#include "effect/EffectItemCheck.h"
#include "effect/EffectItemColor.h"
#include "effect/EffectItemNumber.h"
#include "media/gpu/PixelShader.h"

namespace Effect {

// "単色化": pulls the colours toward one colour (with the luma kept: only the colour difference).
class MonochromeFilter : public EffectBase {
 public:
  static constexpr const wchar_t* kName = L"単色化";

  // The shader and its 32-byte block: level float4 (three used), yuv float3.
  struct CommonResource {
    Media::PixelShader monochrome;
    std::shared_ptr<Gpu::Buffer> constants;
  };

  MonochromeFilter();
  std::shared_ptr<EffectBase> createInstance() override;
  ImageHolder& filterVideo(ImageHolder& result, Render::VideoRenderContext& context, ImageHolder&& input) override;
  void createShareResource() override;
  void shareResource(EffectBase* prototype) override;

  EffectItemNumber strength{items, L"強さ", 100, 0, 100, 0.1};
  EffectItemColor color{items, L"色"};
  EffectItemCheck keepLuma{items, L"輝度を保持する", true};

  const std::shared_ptr<CommonResource>& getCommonResource() const { return common_; }

 private:
  std::shared_ptr<CommonResource> common_;
};

}  // namespace Effect
