#pragma once

#include <memory>

#include "effect/EffectBase.h"
#include "effects/output/OutputShaderEffect.h"

namespace Effect {

// "オフスクリーン描画": draws the object with its transform into a frame-sized image at this point of the chain;
// the later effects work on that image, which the output draws pixel-aligned at the frame's centre.
class TempDraw : public EffectBase, public OutputShaderEffect {
 public:
  static constexpr const wchar_t* kName = L"オフスクリーン描画";

  TempDraw();
  std::shared_ptr<EffectBase> createInstance() override;
  ImageHolder& filterVideo(ImageHolder& result, Render::VideoRenderContext& context, ImageHolder&& input) override;
};

}  // namespace Effect
