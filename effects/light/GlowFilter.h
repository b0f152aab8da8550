#pragma once

#include <memory>

#include "effect/EffectBase.h"
#include "effect/EffectItemCheck.h"
#include "effect/EffectItemColor.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectItemSelect.h"
#include "effects/OptionList.h"
#include "media/gpu/PixelShader.h"
#include "media/resource/ShaderResource.h"
#include "media/resource/ShaderStateResource.h"

namespace Effect {

// "グロー": the bright parts of the image spread as a glow ("通常") or as star-shaped streaks.
class GlowFilter : public EffectBase, public Resource::ShaderResource, public Resource::ShaderStateResource {
 public:
  static constexpr const wchar_t* kName = L"グロー";

  // The streak shader and its 32-byte block: offset float2, step float2, stepRatio float, sampleNum int.
  struct CommonResource {
    Media::PixelShader streak;
    std::shared_ptr<Gpu::Buffer> constants;
  };

  GlowFilter();
  std::shared_ptr<EffectBase> createInstance() override;
  ImageHolder& filterVideo(ImageHolder& result, Render::VideoRenderContext& context, ImageHolder&& input) override;
  void createShareResource() override;
  void shareResource(EffectBase* prototype) override;

  // One streak of the light image added into the target (centred), length pixels each way along the angle
  // (degrees), the backward half stretched by stepRatio. Nothing for a length of 0 or less.
  void drawStreak(Media::ResourceBuffer& target, Media::ResourceBuffer& light, float length, float stepRatio,
                  float angle);
  // The source added centred into the target.
  void addCentered(Media::ResourceBuffer& target, Media::ResourceBuffer& source);

  EffectItemNumber strength{items, L"強さ", 40, 0, 500, 0.01};
  EffectItemNumber spread{items, L"拡散", 50, 0, 500, 1};
  EffectItemNumber angle{items, L"角度", 25, -3600, 3600, 0.01};
  EffectItemNumber threshold{items, L"しきい値", 80, 0, 200, 0.1};
  EffectItemNumber ratio{items, L"比率", 100, 0, 100, 0.1};
  EffectItemNumber blurRadius{items, L"ぼかし", 1, 0, 50, 1};
  EffectItemSelect shape{items, L"形状", 1, &OptionList::glowShape};
  EffectItemColor color{items, L"光色", EffectItem::kColorOrNone};
  EffectItemCheck lightOnly{items, L"光成分のみ"};
  EffectItemCheck fixedSize{items, L"サイズ固定"};

  const std::shared_ptr<CommonResource>& getCommonResource() const { return common_; }

 private:
  std::shared_ptr<CommonResource> common_;
};

}  // namespace Effect
