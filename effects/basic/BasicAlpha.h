/*
 * Declares the transparency filter, whose one item is the percentage taken off the object's alpha.
 */
#pragma once

#include "effect/EffectBase.h"
#include "effect/EffectItemNumber.h"

namespace Effect {

// "透明度": multiplies the object's alpha by 1 - "透明度" / 100.
class BasicAlpha : public EffectBase {
 public:
  static constexpr const wchar_t* kName = L"透明度";
  BasicAlpha();
  std::shared_ptr<EffectBase> createInstance() override;
  ImageHolder& filterVideo(ImageHolder& result, Render::VideoRenderContext& context, ImageHolder&& input) override;

  // Range 0 to 100 keeps the alpha factor between 1 and 0.
  EffectItemNumber transparency{items, L"透明度", 0, 0, 100, 0.01};
};

}  // namespace Effect
