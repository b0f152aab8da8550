#pragma once

#include <memory>

#include "effect/EffectItemCheck.h"
#include "effect/EffectItemNumber.h"
#include "effects/anchor/MoveXYAnchorEffect.h"
#include "media/gpu/PixelShader.h"
#include "media/resource/AngleClipDrawer.h"
#include "media/resource/ShaderStateResource.h"

namespace Gpu {
class Buffer;
}  // namespace Gpu

namespace Effect {

// "扇クリッピング": removes a fan around a point, from the base direction turned by the range angle. Its drawing
// also serves the clock wipe of the transition masks.
class AngleClipFilter : public MoveXYAnchorEffect,
                        public Resource::AngleClipDrawer,
                        public Resource::ShaderStateResource {
 public:
  static constexpr const wchar_t* kName = L"扇クリッピング";

  // The narrow-fan and wide-fan shaders with their 48-byte block: offset, directionS, directionE, directionL
  // (float2 each), range, limit.
  struct CommonResource {
    Media::PixelShader narrow;
    Media::PixelShader wide;
    std::shared_ptr<Gpu::Buffer> constants;
  };

  AngleClipFilter();
  std::shared_ptr<EffectBase> createInstance() override;
  ImageHolder& filterVideo(ImageHolder& result, Render::VideoRenderContext& context, ImageHolder&& input) override;
  void createShareResource() override;
  void shareResource(EffectBase* prototype) override;

  // Multiplies the image in place by the fan mask: angles in degrees, the centre relative to the image's centre,
  // the soft edge's width minus one; centred puts the fan's middle on the base angle.
  void drawClip(Media::ResourceBuffer& image, float baseAngle, float rangeAngle, float centerX, float centerY,
                int blur, bool centred) override;

  EffectItemNumber centerX{items, L"中心X", 0, -5000, 5000, 0.1};
  EffectItemNumber centerY{items, L"中心Y", 0, -5000, 5000, 0.1};
  EffectItemNumber baseAngle{items, L"基準角", 0, -3600, 3600, 0.01};
  EffectItemNumber rangeAngle{items, L"範囲角", 90, -360, 360, 0.01};
  EffectItemNumber blur{items, L"ぼかし", 1, 0, 2000, 1};
  EffectItemCheck centred{items, L"基準角を中央にする"};

  const std::shared_ptr<CommonResource>& getCommonResource() const { return common_; }

 private:
  std::unique_ptr<LinkedItems> link_ = makeLinkedItems({&centerX, &centerY});
  std::shared_ptr<CommonResource> common_;
};

}  // namespace Effect
