#pragma once

#include <memory>

#include "effect/EffectBase.h"
#include "effect/EffectItemCheck.h"
#include "effect/EffectItemNumber.h"

namespace Render {
class VideoRenderContext;
}  // namespace Render

namespace Effect {

// "振動": shakes the object's position, swinging once per period (in frames) by up to the amounts, with a strength
// that may vary at random per swing and a finer shake added at half, quarter ... periods. The same frame of the
// same object always shakes the same way.
class QuakeFilter : public EffectBase {
 public:
  static constexpr const wchar_t* kName = L"振動";

  QuakeFilter();
  std::shared_ptr<EffectBase> createInstance() override;
  ImageHolder& filterVideo(ImageHolder& result, Render::VideoRenderContext& context, ImageHolder&& input) override;

  // The displacement at the context's frame.
  struct Shake {
    double x = 0.0, y = 0.0, z = 0.0;
  };
  Shake shakeAt(const Render::VideoRenderContext& context) const;

  EffectItemNumber x{items, L"X", 10, -500, 500, 1};
  EffectItemNumber y{items, L"Y", 10, -500, 500, 1};
  EffectItemNumber z{items, L"Z", 0, -500, 500, 1};
  EffectItemNumber period{items, L"周期", 1, 1, 100, 1};
  EffectItemCheck randomStrength{items, L"ランダムに強さを変える", true};
  EffectItemCheck complex{items, L"複雑に振動"};
};

}  // namespace Effect
