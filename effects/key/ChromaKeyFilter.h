#pragma once

#include <memory>

#include "effect/EffectBase.h"
#include "effect/EffectItemCheck.h"
#include "effect/EffectItemColor.h"
#include "effect/EffectItemNumber.h"
#include "effects/FilterMath.h"
#include "media/gpu/PixelShader.h"

namespace Effect {

// "クロマキー": a hue and saturation range around a key colour becomes transparent, with spill correction. Its
// key map also serves "特定色域変換" through the prototype.
class ChromaKeyFilter : public EffectBase {
 public:
  static constexpr const wchar_t* kName = L"クロマキー";

  // Key map, combine, combine with boundary correction; the 48-byte block: keyH, keyS, lenH, lenS, keyU, keyV
  // (float), range int, divide, correct, transparent (float).
  struct CommonResource {
    Media::PixelShader keyMap;
    Media::PixelShader combine;
    Media::PixelShader combineBoundary;
    std::shared_ptr<Gpu::Buffer> constants;
  };

  ChromaKeyFilter();
  std::shared_ptr<EffectBase> createInstance() override;
  ImageHolder& filterVideo(ImageHolder& result, Render::VideoRenderContext& context, ImageHolder&& input) override;
  void createShareResource() override;
  void shareResource(EffectBase* prototype) override;

  // Fills the constants (left bound to pixel slot 0) and returns the key map, a new image of the image's size:
  // x the chroma distance from the key, yz the pixel's Cb and Cr, alpha 0 inside the key range rising to 1 an
  // eighth beyond it.
  ImageHolder makeKeyMap(Media::ResourceBuffer& image, const FilterMath::Rgb& key, float hueRange,
                         float saturationRange, int32_t boundary, bool correct, bool transparent);
  // The registered prototype; throws "default effect not found" without it.
  static std::shared_ptr<ChromaKeyFilter> prototype();

  EffectItemNumber hueRange{items, L"色相範囲", 16, 0, 256, 1};
  EffectItemNumber saturationRange{items, L"彩度範囲", 96, 0, 256, 1};
  EffectItemNumber boundary{items, L"境界補正", 1, 0, 8, 1};
  EffectItemColor key{items, L"基準色", EffectItem::kColorOrNone};
  EffectItemCheck correctColor{items, L"色彩補正"};
  EffectItemCheck correctTransparency{items, L"透過補正"};

  const std::shared_ptr<CommonResource>& getCommonResource() const { return common_; }

 private:
  std::shared_ptr<CommonResource> common_;
};

}  // namespace Effect
