/*
 * Declares the ambient light effect with a brightness percentage and a colour item; the
 * constructor sets the colour to white.
 */
#pragma once

#include <memory>

#include "effect/EffectBase.h"
#include "effect/EffectItemColor.h"
#include "effect/EffectItemNumber.h"
#include "effects/camera/LightSource.h"

namespace Effect {

// "環境光(カメラ制御)": an ambient light of the camera scope.
class CameraLightAmbient : public EffectBase {
 public:
  static constexpr const wchar_t* kName = L"環境光(カメラ制御)";

  CameraLightAmbient();
  std::shared_ptr<EffectBase> createInstance() override;
  void preInputVideo(Render::VideoRenderContext& context) override;
  LightSource makeLight(const Render::RenderContext& context) const;

  // makeLight divides this by 100 before scaling the colour.
  EffectItemNumber brightness{items, L"明るさ", 50, 0, 200, 0.01};
  EffectItemColor color{items, L"色"};
};

}  // namespace Effect
