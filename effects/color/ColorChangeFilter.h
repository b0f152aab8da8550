#pragma once

#include <memory>

#include "effect/EffectBase.h"
#include "effect/EffectItemCheck.h"
#include "effect/EffectItemColor.h"
#include "effect/EffectItemNumber.h"
#include "media/gpu/PixelShader.h"

namespace Effect {

// "特定色域変換": the colours within a hue and saturation range of one colour take another colour; the range is
// the chroma key's map.
class ColorChangeFilter : public EffectBase {
 public:
  static constexpr const wchar_t* kName = L"特定色域変換";

  // Without and with boundary correction, and their 48-byte block: afterY, afterU, afterV, beforeY, beforeU,
  // beforeV (float), range int, divide, correct (float).
  struct CommonResource {
    Media::PixelShader change;
    Media::PixelShader changeBoundary;
    std::shared_ptr<Gpu::Buffer> constants;
  };

  ColorChangeFilter();
  std::shared_ptr<EffectBase> createInstance() override;
  ImageHolder& filterVideo(ImageHolder& result, Render::VideoRenderContext& context, ImageHolder&& input) override;
  void createShareResource() override;
  void shareResource(EffectBase* prototype) override;

  EffectItemNumber hueRange{items, L"色相範囲", 16, 0, 256, 1};
  EffectItemNumber saturationRange{items, L"彩度範囲", 96, 0, 256, 1};
  EffectItemNumber boundary{items, L"境界補正", 1, 0, 8, 1};
  EffectItemColor before{items, L"変換前の色", EffectItem::kColorOrNone};
  EffectItemColor after{items, L"変換後の色", EffectItem::kColorOrNone};
  EffectItemCheck correctColor{items, L"色彩補正"};

  const std::shared_ptr<CommonResource>& getCommonResource() const { return common_; }

 private:
  std::shared_ptr<CommonResource> common_;
};

}  // namespace Effect
