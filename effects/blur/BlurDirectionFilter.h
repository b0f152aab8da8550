#pragma once

#include <memory>

#include "effect/EffectBase.h"
#include "effect/EffectItemCheck.h"
#include "effect/EffectItemNumber.h"
#include "media/gpu/PixelShader.h"

namespace Effect {

// "方向ブラー": a linear motion blur at an angle (0 degrees vertical, 90 horizontal).
class BlurDirectionFilter : public EffectBase {
 public:
  static constexpr const wchar_t* kName = L"方向ブラー";

  // The shader and its 32-byte block: offset float2, step float2, stepRatio float, sampleNum int.
  struct CommonResource {
    Media::PixelShader direction;
    std::shared_ptr<Gpu::Buffer> constants;
  };

  BlurDirectionFilter();
  std::shared_ptr<EffectBase> createInstance() override;
  ImageHolder& filterVideo(ImageHolder& result, Render::VideoRenderContext& context, ImageHolder&& input) override;
  void createShareResource() override;
  void shareResource(EffectBase* prototype) override;

  // A new image blurred range pixels each way along the angle (degrees); it grows by the blur's extent unless
  // keepSize. A range of 0 or less gives a copy.
  ImageHolder directionBlur(Media::ResourceBuffer& image, float range, float angle, float stepRatio, bool keepSize);

  EffectItemNumber range{items, L"範囲", 20, 0, 1000, 1};
  EffectItemNumber angle{items, L"角度", 50, -3600, 3600, 0.01};
  EffectItemCheck fixedSize{items, L"サイズ固定"};

  const std::shared_ptr<CommonResource>& getCommonResource() const { return common_; }

 private:
  std::shared_ptr<CommonResource> common_;
};

}  // namespace Effect
