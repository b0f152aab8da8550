#pragma once

#include <memory>

#include "effect/EffectBase.h"
#include "effect/EffectItemCheck.h"
#include "effect/EffectItemNumber.h"
#include "media/gpu/PixelShader.h"
#include "media/resource/ShaderResource.h"

namespace Effect {

// "境界ぼかし": fades the image towards its edges, or softens its alpha boundary inwards.
class BorderBlurFilter : public EffectBase, public Resource::ShaderResource {
 public:
  static constexpr const wchar_t* kName = L"境界ぼかし";

  // Edge fade, vertical and horizontal alpha box, alpha combine; their constants (range int2, divide float2) go
  // into the shared 16-byte buffer.
  struct CommonResource {
    Media::PixelShader edgeFade;
    Media::PixelShader alphaBoxVertical;
    Media::PixelShader alphaBoxHorizontal;
    Media::PixelShader alphaCombine;
  };

  BorderBlurFilter();
  std::shared_ptr<EffectBase> createInstance() override;
  ImageHolder& filterVideo(ImageHolder& result, Render::VideoRenderContext& context, ImageHolder&& input) override;
  void createShareResource() override;
  void shareResource(EffectBase* prototype) override;

  EffectItemNumber range{items, L"範囲", 5, 0, 1000, 1};
  EffectItemNumber aspect{items, L"縦横比", 0, -100, 100, 0.01};
  EffectItemCheck alphaBoundary{items, L"透明度の境界をぼかす"};

  const std::shared_ptr<CommonResource>& getCommonResource() const { return common_; }

 private:
  std::shared_ptr<CommonResource> common_;
};

}  // namespace Effect
