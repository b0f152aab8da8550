/*
 * Declares the colour correction effect: five number items that can vary over time, a saturate
 * check, and the shader and constant buffer. createShareResource builds those once, and
 * shareResource copies them by pointer into each instance.
 */
#pragma once

#include <memory>

#include "effect/EffectBase.h"
#include "effect/EffectItemCheck.h"
#include "effect/EffectItemNumber.h"
#include "media/gpu/PixelShader.h"

namespace Effect {

// "色調補正": brightness, contrast, hue, luminance and saturation.
class ColorFilter : public EffectBase {
 public:
  static constexpr const wchar_t* kName = L"色調補正";

  // The shader and its 32-byte block: brightness, contrast, hue, luminance, chroma (float), processSaturate,
  // processYUV (int).
  struct CommonResource {
    Media::PixelShader correction;
    std::shared_ptr<Gpu::Buffer> constants;
  };

  ColorFilter();
  std::shared_ptr<EffectBase> createInstance() override;
  ImageHolder& filterVideo(ImageHolder& result, Render::VideoRenderContext& context, ImageHolder&& input) override;
  void createShareResource() override;
  void shareResource(EffectBase* prototype) override;

  // These are percents: 100 leaves the image unchanged, and values run from 0 to 200 in steps of
  // 0.01.
  EffectItemNumber brightness{items, L"明るさ", 100, 0, 200, 0.01};
  EffectItemNumber contrast{items, L"コントラスト", 100, 0, 200, 0.01};
  // Hue is in degrees, within ±3600.
  EffectItemNumber hue{items, L"色相", 0, -3600, 3600, 0.01};
  EffectItemNumber luminance{items, L"輝度", 100, 0, 200, 0.01};
  EffectItemNumber saturation{items, L"彩度", 100, 0, 200, 0.01};
  // This check is on by default and reaches the shader as processSaturate.
  EffectItemCheck saturate{items, L"飽和する", true};

  // The pointer stays null until createShareResource or shareResource sets it, and while it is
  // null filterVideo passes images through.
  const std::shared_ptr<CommonResource>& getCommonResource() const { return common_; }

 private:
  std::shared_ptr<CommonResource> common_;
};

}  // namespace Effect
