#pragma once

#include "effect/EffectBase.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectItemSelect.h"
#include "effects/output/OutputShaderEffect.h"

namespace Effect {

// "基本出力": draws the object unscaled and unrotated, pixel-aligned at the position and centre the chain set,
// with its transparency and blend mode.
class SimpleOutput : public EffectBase, public OutputShaderEffect {
 public:
  static constexpr const wchar_t* kName = L"基本出力";
  SimpleOutput();
  std::shared_ptr<EffectBase> createInstance() override;
  Render::OutputView& getOutputView(Render::OutputView& result, Render::VideoRenderContext& context) override;
  void outputVideo(Render::VideoRenderContext& context, Media::RenderBuffer& frame, ImageHolder& image) override;

  EffectItemNumber transparency{items, L"透明度", 0, 0, 100, 0.01};
  EffectItemSelect blend;
};

}  // namespace Effect
