#pragma once

#include <memory>

#include "effect/EffectBase.h"
#include "effect/EffectItemCheck.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectItemSelect.h"
#include "media/resource/ShaderResource.h"
#include "media/resource/ShaderStateResource.h"
#include "media/resource/TransitionResource.h"

namespace Effect {

// "ワイプ": wipes the object in over its first seconds and out over its last ones through a transition shape
// (the built-in wipes or an image of %Transition%), optionally inverted for either phase.
class WipeFilter : public EffectBase,
                   public Resource::TransitionResource,
                   public Resource::ShaderResource,
                   public Resource::ShaderStateResource {
 public:
  static constexpr const wchar_t* kName = L"ワイプ";

  WipeFilter();
  std::shared_ptr<EffectBase> createInstance() override;
  ImageHolder& filterVideo(ImageHolder& result, Render::VideoRenderContext& context, ImageHolder&& input) override;

  EffectItemNumber fadeIn{items, L"イン", 0.5, 0, 10, 0.01};
  EffectItemNumber fadeOut{items, L"アウト", 0.5, 0, 10, 0.01};
  EffectItemNumber blur{items, L"ぼかし", 2, 0, 100, 1};
  EffectItemSelect shape;
  EffectItemCheck square{items, L"縦横比固定", true};
  EffectItemCheck invertIn{items, L"反転(イン)"};
  EffectItemCheck invertOut{items, L"反転(アウト)"};
};

}  // namespace Effect
