#pragma once

#include "effect/EffectBase.h"
#include "effect/EffectItemNumber.h"

namespace Effect {

// "拡大率": multiplies the object's scale by "拡大率" on every axis and then by "X", "Y" and "Z" on their own.
class BasicScale : public EffectBase {
 public:
  static constexpr const wchar_t* kName = L"拡大率";
  BasicScale();
  std::shared_ptr<EffectBase> createInstance() override;
  ImageHolder& filterVideo(ImageHolder& result, Render::VideoRenderContext& context, ImageHolder&& input) override;

  EffectItemNumber zoom{items, L"拡大率", 100, 0, 10000, 0.001};
  EffectItemNumber x{items, L"X", 100, 0, 10000, 0.001};
  EffectItemNumber y{items, L"Y", 100, 0, 10000, 0.001};
  EffectItemNumber z{items, L"Z", 100, 0, 10000, 0.001};
};

}  // namespace Effect
