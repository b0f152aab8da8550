#pragma once

#include <memory>

#include "effect/EffectBase.h"
#include "effect/EffectItemNumber.h"

namespace Effect {

// "材質設定(カメラ制御)": the glossiness the lighting pass gives the object; the image passes unchanged.
class MaterialSetting : public EffectBase {
 public:
  static constexpr const wchar_t* kName = L"材質設定(カメラ制御)";

  MaterialSetting();
  std::shared_ptr<EffectBase> createInstance() override;
  ImageHolder& filterVideo(ImageHolder& result, Render::VideoRenderContext& context, ImageHolder&& input) override;

  EffectItemNumber gloss{items, L"光沢度", 70, 0, 100, 1};
};

}  // namespace Effect
