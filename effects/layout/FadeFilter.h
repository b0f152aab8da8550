#pragma once

#include <memory>

#include "effect/EffectBase.h"
#include "effect/EffectItemNumber.h"

namespace Render {
class RenderContext;
}  // namespace Render

namespace Effect {

// "フェード": fades the object in over its first seconds and out over its last ones through its alpha.
class FadeFilter : public EffectBase {
 public:
  static constexpr const wchar_t* kName = L"フェード";

  // The fade factor of an object at the context's frame: 1, lowered during the fade-in (the first fadeIn
  // seconds) and the fade-out (the last fadeOut seconds); 0 or less switches a ramp off.
  struct Ramp {
    double factor = 1.0;
    bool fadingOut = false;  // the fade-out set the factor
  };
  static Ramp ramp(const Render::RenderContext& context, double fadeIn, double fadeOut);

  FadeFilter();
  std::shared_ptr<EffectBase> createInstance() override;
  ImageHolder& filterVideo(ImageHolder& result, Render::VideoRenderContext& context, ImageHolder&& input) override;

  EffectItemNumber fadeIn{items, L"イン", 0.5, 0, 10, 0.01};
  EffectItemNumber fadeOut{items, L"アウト", 0.5, 0, 10, 0.01};
};

}  // namespace Effect
