#pragma once

#include "effect/EffectBase.h"
#include "effect/EffectItemNumber.h"

namespace Effect {

// "回転": adds "X", "Y" and "Z" (degrees) to the object's rotation.
class BasicAngle : public EffectBase {
 public:
  static constexpr const wchar_t* kName = L"回転";
  BasicAngle();
  std::shared_ptr<EffectBase> createInstance() override;
  ImageHolder& filterVideo(ImageHolder& result, Render::VideoRenderContext& context, ImageHolder&& input) override;

  EffectItemNumber x{items, L"X", 0, -3600, 3600, 0.01};
  EffectItemNumber y{items, L"Y", 0, -3600, 3600, 0.01};
  EffectItemNumber z{items, L"Z", 0, -3600, 3600, 0.01};
};

}  // namespace Effect
