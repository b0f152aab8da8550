#pragma once

#include <memory>

#include "effect/EffectItemNumber.h"
#include "effects/anchor/MoveXYAnchorEffect.h"
#include "media/gpu/PixelShader.h"
#include "media/resource/LineClipDrawer.h"
#include "media/resource/ShaderStateResource.h"

namespace Gpu {
class Buffer;
}  // namespace Gpu

namespace Effect {

// "斜めクリッピング": cuts the image along a straight line through a point, or keeps or cuts a band along it. Its
// drawing also serves the straight wipes of the transition masks.
class LineClipFilter : public MoveXYAnchorEffect,
                       public Resource::LineClipDrawer,
                       public Resource::ShaderStateResource {
 public:
  static constexpr const wchar_t* kName = L"斜めクリッピング";

  // The half-plane and band shaders with their 32-byte block: offset float2, direction float2, length, range.
  struct CommonResource {
    Media::PixelShader halfPlane;
    Media::PixelShader band;
    std::shared_ptr<Gpu::Buffer> constants;
  };

  LineClipFilter();
  std::shared_ptr<EffectBase> createInstance() override;
  ImageHolder& filterVideo(ImageHolder& result, Render::VideoRenderContext& context, ImageHolder&& input) override;
  void createShareResource() override;
  void shareResource(EffectBase* prototype) override;

  // Multiplies the image in place by the straight-edge mask: angle in degrees, the band's width (0: a half plane),
  // the centre relative to the image's centre, the soft edge's width minus one.
  void drawClip(Media::ResourceBuffer& image, float angle, int width, float centerX, float centerY,
                int blur) override;

  EffectItemNumber centerX{items, L"中心X", 0, -5000, 5000, 0.1};
  EffectItemNumber centerY{items, L"中心Y", 0, -5000, 5000, 0.1};
  EffectItemNumber angle{items, L"角度", 0, -3600, 3600, 0.01};
  EffectItemNumber blur{items, L"ぼかし", 1, 0, 2000, 1};
  EffectItemNumber width{items, L"幅", 0, -2000, 2000, 1};

  const std::shared_ptr<CommonResource>& getCommonResource() const { return common_; }

 private:
  std::unique_ptr<LinkedItems> link_ = makeLinkedItems({&centerX, &centerY});
  std::shared_ptr<CommonResource> common_;
};

}  // namespace Effect
