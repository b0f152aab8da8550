#pragma once

#include <memory>

#include "effect/EffectItemCheck.h"
#include "effect/EffectItemMaskSelect.h"
#include "effect/EffectItemNumber.h"
#include "effects/anchor/MoveXYAnchorEffect.h"
#include "media/gpu/Direct3DInstance.h"
#include "media/gpu/PixelShader.h"
#include "media/resource/ShaderResource.h"
#include "media/resource/ShaderStateResource.h"

namespace Media {
class ResourceBuffer;
}  // namespace Media

namespace Effect {

// "部分フィルタ": runs the filters placed after it (on its object and the filter objects directly below) over a
// copy of the picture composed so far, and writes the result back inside a mask shape, outside it when the mask
// is inverted, or everywhere for the background mask.
class PartEffect : public MoveXYAnchorEffect,
                   public Media::Direct3DInstance,
                   public Resource::ShaderResource,
                   public Resource::ShaderStateResource {
 public:
  static constexpr const wchar_t* kName = L"部分フィルタ";

  // The composition shader (dual-source: the filtered copy and the mask's weight) and its 32-byte block
  // [offset int2, offsetMask float2, inverseMaskSize float2, angleS, angleC].
  struct CommonResource {
    Media::PixelShader mask;
    std::shared_ptr<Gpu::Buffer> constant0;
  };

  PartEffect();
  std::shared_ptr<EffectBase> createInstance() override;
  void preInputVideo(Render::VideoRenderContext& context) override;
  void controlVideo(Render::VideoRenderContext& context) override;
  Render::OutputView& getOutputView(Render::OutputView& result, Render::VideoRenderContext& context) override;
  void makeAnchor(Render::VideoRenderContext& context, const EffectPtr& effect, int32_t width,
                  int32_t height) override;
  void createShareResource() override;
  void shareResource(EffectBase* prototype) override;

  EffectItemNumber x{items, L"X", 0, -5000, 5000, 1};
  EffectItemNumber y{items, L"Y", 0, -5000, 5000, 1};
  EffectItemNumber rotation{items, L"回転", 0, -3600, 3600, 0.01};
  EffectItemNumber size{items, L"サイズ", 100, 0, 4000, 1};
  EffectItemNumber aspect{items, L"縦横比", 0, -100, 100, 0.01};
  EffectItemNumber softness{items, L"ぼかし", 0, 0, 1000, 1};
  EffectItemMaskSelect mask;
  EffectItemCheck fitSceneLength{items, L"シーンの長さを合わせる"};
  EffectItemCheck invert{items, L"マスクの反転"};

 private:
  // The filtered copy over the whole frame, moved back by the offset.
  void drawEverywhere(Media::RenderBuffer& frame, Media::ResourceBuffer& filtered, const int32_t offset[2]);

  std::unique_ptr<LinkedItems> link_;
  std::shared_ptr<CommonResource> common_;
};

}  // namespace Effect
