#pragma once

#include <memory>

#include "effect/EffectItemColor.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectItemSelect.h"
#include "effects/OptionList.h"
#include "effects/anchor/MoveXYAnchorEffect.h"
#include "media/gpu/PixelShader.h"
#include "media/resource/ShaderResource.h"
#include "media/resource/ShaderStateResource.h"

namespace Effect {

// "グラデーション": a two-colour gradient laid over the opaque parts of the image, in a blend mode; its centre is
// a point anchor.
class GradationFilter : public MoveXYAnchorEffect,
                        public Resource::ShaderResource,
                        public Resource::ShaderStateResource {
 public:
  static constexpr const wchar_t* kName = L"グラデーション";

  // The shader and its 64-byte block: col0, col1 (float4), offset, direction (float2), range float, type int.
  struct CommonResource {
    Media::PixelShader gradation;
    std::shared_ptr<Gpu::Buffer> constants;
  };

  GradationFilter();
  std::shared_ptr<EffectBase> createInstance() override;
  ImageHolder& filterVideo(ImageHolder& result, Render::VideoRenderContext& context, ImageHolder&& input) override;
  void createShareResource() override;
  void shareResource(EffectBase* prototype) override;

  EffectItemNumber strength{items, L"強さ", 100, 0, 100, 0.1};
  EffectItemNumber centerX{items, L"中心X", 0, -5000, 5000, 0.1};
  EffectItemNumber centerY{items, L"中心Y", 0, -5000, 5000, 0.1};
  EffectItemNumber angle{items, L"角度", 0, -3600, 3600, 0.01};
  EffectItemNumber width{items, L"幅", 100, 0, 2000, 1};
  EffectItemSelect blend{items, L"合成モード", 0, &OptionList::blendMode};
  EffectItemSelect shape{items, L"形状", 0, &OptionList::gradationShape};
  EffectItemColor startColor{items, L"開始色", EffectItem::kColorOrNone};
  EffectItemColor endColor{items, L"終了色", EffectItem::kColorOrNone};

  const std::shared_ptr<CommonResource>& getCommonResource() const { return common_; }

 private:
  std::shared_ptr<CommonResource> common_;
  std::unique_ptr<LinkedItems> link_ = makeLinkedItems({&centerX, &centerY});
};

}  // namespace Effect
