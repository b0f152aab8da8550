#pragma once

#include <memory>

#include "effect/EffectBase.h"
#include "effect/EffectItemNumber.h"
#include "media/gpu/PixelShader.h"
#include "media/resource/ShaderStateResource.h"

namespace Gpu {
class Buffer;
}  // namespace Gpu

namespace Effect {

// "極座標変換": wraps the image around a centre into a square: rows become rings (the top inside, the bottom on
// the rim) and columns angles, once around; the swirl twists the angle with the distance from the rim.
class PolarFilter : public EffectBase, public Resource::ShaderStateResource {
 public:
  static constexpr const wchar_t* kName = L"極座標変換";

  // The polar shader with its 32-byte block: rsize, offset, pix, pia, pio, kx, ky.
  struct CommonResource {
    Media::PixelShader polar;
    std::shared_ptr<Gpu::Buffer> constants;
  };

  PolarFilter();
  std::shared_ptr<EffectBase> createInstance() override;
  ImageHolder& filterVideo(ImageHolder& result, Render::VideoRenderContext& context, ImageHolder&& input) override;
  void createShareResource() override;
  void shareResource(EffectBase* prototype) override;

  EffectItemNumber centerWidth{items, L"中心幅", 0, 0, 2000, 1};
  EffectItemNumber zoom{items, L"拡大率", 100, 100, 800, 0.01};
  EffectItemNumber rotation{items, L"回転", 0, -3600, 3600, 0.01};
  EffectItemNumber swirl{items, L"渦巻", 0, -8, 8, 0.001};

  const std::shared_ptr<CommonResource>& getCommonResource() const { return common_; }

 private:
  std::shared_ptr<CommonResource> common_;
};

}  // namespace Effect
