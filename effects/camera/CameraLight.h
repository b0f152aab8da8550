#pragma once

#include <memory>

#include "effect/EffectBase.h"
#include "effect/EffectItemColor.h"
#include "effect/EffectItemNumber.h"
#include "effects/camera/LightSource.h"

namespace Effect {

// "並行光源(カメラ制御)": a directional light of the camera scope, added to the frame's light list when the
// camera sets up.
class CameraLight : public EffectBase {
 public:
  static constexpr const wchar_t* kName = L"並行光源(カメラ制御)";

  CameraLight();
  std::shared_ptr<EffectBase> createInstance() override;
  void preInputVideo(Render::VideoRenderContext& context) override;
  // The light at the context's frame.
  LightSource makeLight(const Render::RenderContext& context) const;

  EffectItemNumber latitude{items, L"緯度", 0, -3600, 3600, 0.01};
  EffectItemNumber longitude{items, L"経度", 0, -3600, 3600, 0.01};
  EffectItemNumber tilt{items, L"傾き", 0, -3600, 3600, 0.01};
  EffectItemNumber brightness{items, L"明るさ", 50, 0, 200, 0.01};
  EffectItemColor color{items, L"色"};
};

}  // namespace Effect
