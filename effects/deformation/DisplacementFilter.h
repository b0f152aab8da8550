#pragma once

#include <memory>

#include "effect/EffectItemCheck.h"
#include "effect/EffectItemMaskSelect.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectItemSelect.h"
#include "effects/anchor/MoveXYAnchorEffect.h"
#include "media/gpu/PixelShader.h"
#include "media/resource/ShaderStateResource.h"

namespace Gpu {
class Buffer;
}  // namespace Gpu

namespace Effect {

// "ディスプレイスメントマップ": moves, scales or turns the pixels of the image by the red and green of a map (a
// figure, an image file or a scene) placed, turned and scaled over it.
class DisplacementFilter : public MoveXYAnchorEffect, public Resource::ShaderStateResource {
 public:
  static constexpr const wchar_t* kName = L"ディスプレイスメントマップ";
  enum Method : int32_t { kMove = 0, kScale = 1, kRotate = 2 };

  // The move-and-scale shader and the rotate shader with their 48-byte block: offset float2, len float2,
  // inverseMaskSize float2, angleS, angleC, type int.
  struct CommonResource {
    Media::PixelShader move;
    Media::PixelShader rotate;
    std::shared_ptr<Gpu::Buffer> constants;
  };

  DisplacementFilter();
  std::shared_ptr<EffectBase> createInstance() override;
  void preInputVideo(Render::VideoRenderContext& context) override;
  ImageHolder& filterVideo(ImageHolder& result, Render::VideoRenderContext& context, ImageHolder&& input) override;
  bool itemEvent(const EffectEvent& event) override;
  // Shows the items of the chosen method only.
  void updateItemVisible() override;
  void createShareResource() override;
  void shareResource(EffectBase* prototype) override;

  EffectItemNumber x{items, L"X", 0, -5000, 5000, 0.1};
  EffectItemNumber y{items, L"Y", 0, -5000, 5000, 0.1};
  EffectItemNumber rotation{items, L"回転", 0, -3600, 3600, 0.01};
  EffectItemNumber size{items, L"サイズ", 200, 0, 4000, 1};
  EffectItemNumber aspect{items, L"縦横比", 0, -100, 100, 0.001};
  EffectItemNumber blur{items, L"ぼかし", 5, 0, 1000, 1};
  EffectItemNumber moveX{items, L"変形X", 0, -5000, 5000, 0.01};
  EffectItemNumber moveY{items, L"変形Y", 0, -5000, 5000, 0.01};
  EffectItemNumber scale{items, L"拡大変形", 0, -5000, 5000, 0.01};
  EffectItemNumber scaleAspect{items, L"拡大縦横", 0, -100, 100, 0.001};
  EffectItemNumber turn{items, L"回転変形", 0, -5000, 5000, 0.01};
  EffectItemSelect method;
  EffectItemMaskSelect map{items, L"マップの種類", &fitSceneLength};
  EffectItemCheck fitSceneLength{items, L"シーンの長さを合わせる"};
  EffectItemCheck fitImage{items, L"元のサイズに合わせる"};

  const std::shared_ptr<CommonResource>& getCommonResource() const { return common_; }

 private:
  std::unique_ptr<LinkedItems> link_ = makeLinkedItems({&x, &y});
  std::shared_ptr<CommonResource> common_;
};

}  // namespace Effect
