#pragma once

#include "effect/EffectBase.h"

namespace Effect {

// "直前オブジェクト": the final picture (after its filters) of the object that the video render worker drew just
// before this one. Taking it empties the worker's slot; this object's own picture fills it again once drawn.
class BeforeObjectLoad : public EffectBase {
 public:
  static constexpr const wchar_t* kName = L"直前オブジェクト";
  BeforeObjectLoad();
  std::shared_ptr<EffectBase> createInstance() override;

  ImageHolder& inputVideo(ImageHolder& result, Render::VideoRenderContext& context) override;
};

}  // namespace Effect
