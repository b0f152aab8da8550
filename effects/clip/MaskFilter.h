#pragma once

#include <memory>

#include "effect/EffectItemCheck.h"
#include "effect/EffectItemMaskSelect.h"
#include "effect/EffectItemNumber.h"
#include "effects/anchor/MoveXYAnchorEffect.h"
#include "media/gpu/PixelShader.h"
#include "media/resource/ShaderStateResource.h"

namespace Gpu {
class Buffer;
}  // namespace Gpu

namespace Effect {

// "マスク": multiplies the image by the luminance of a mask (a figure, an image file or a scene) placed, turned
// and scaled over it, or by its inverse.
class MaskFilter : public MoveXYAnchorEffect, public Resource::ShaderStateResource {
 public:
  static constexpr const wchar_t* kName = L"マスク";

  // The mask shader with its 32-byte block: offset float2, inverseMaskSize float2, angleS, angleC.
  struct CommonResource {
    Media::PixelShader mask;
    std::shared_ptr<Gpu::Buffer> constants;
  };

  MaskFilter();
  std::shared_ptr<EffectBase> createInstance() override;
  void preInputVideo(Render::VideoRenderContext& context) override;
  ImageHolder& filterVideo(ImageHolder& result, Render::VideoRenderContext& context, ImageHolder&& input) override;
  void createShareResource() override;
  void shareResource(EffectBase* prototype) override;

  EffectItemNumber x{items, L"X", 0, -5000, 5000, 0.1};
  EffectItemNumber y{items, L"Y", 0, -5000, 5000, 0.1};
  EffectItemNumber rotation{items, L"回転", 0, -3600, 3600, 0.01};
  EffectItemNumber size{items, L"サイズ", 100, 0, 4000, 1};
  EffectItemNumber aspect{items, L"縦横比", 0, -100, 100, 0.01};
  EffectItemNumber blur{items, L"ぼかし", 0, 0, 1000, 1};
  EffectItemMaskSelect mask{items, L"マスクの種類", &fitSceneLength};
  EffectItemCheck fitSceneLength{items, L"シーンの長さを合わせる"};
  EffectItemCheck invert{items, L"マスクの反転"};
  EffectItemCheck fitImage{items, L"元のサイズに合わせる"};

  const std::shared_ptr<CommonResource>& getCommonResource() const { return common_; }

 private:
  std::unique_ptr<LinkedItems> link_ = makeLinkedItems({&x, &y});
  std::shared_ptr<CommonResource> common_;
};

}  // namespace Effect
