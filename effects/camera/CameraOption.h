#pragma once

#include <memory>

#include "effect/EffectBase.h"
#include "effect/EffectItemCheck.h"
#include "effects/camera/FacingSelect.h"

namespace Effect {

// "カメラ制御オプション": how the object is drawn under a camera (turned to face it, back faces hidden); the
// image passes unchanged.
class CameraOption : public EffectBase {
 public:
  static constexpr const wchar_t* kName = L"カメラ制御オプション";

  CameraOption();
  std::shared_ptr<EffectBase> createInstance() override;
  ImageHolder& filterVideo(ImageHolder& result, Render::VideoRenderContext& context, ImageHolder&& input) override;

  FacingSelect facing{items, L"オブジェクトの向き"};
  EffectItemCheck hideBackFace{items, L"裏面を表示しない"};
};

}  // namespace Effect
