#pragma once

#include <array>
#include <memory>

#include "effect/EffectItemCheck.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectBase.h"
#include "media/gpu/PixelShader.h"

namespace Gpu {
class Buffer;
}  // namespace Gpu

namespace Effect {

// "ラスター": shifts the rows (or the columns) of the image along a sine wave that runs over time; with random
// amplitude each wave period swings by its own amount. The image grows by twice the amplitude across the shift.
class RasterFilter : public EffectBase {
 public:
  static constexpr const wchar_t* kName = L"ラスター";

  // The shaders in the order horizontal, vertical, horizontal random, vertical random; the 32-byte block: type
  // int, length, cycle, PI2divideRange, divideRange.
  struct CommonResource {
    std::array<Media::PixelShader, 4> raster;
    std::shared_ptr<Gpu::Buffer> constants;
  };

  RasterFilter();
  std::shared_ptr<EffectBase> createInstance() override;
  ImageHolder& filterVideo(ImageHolder& result, Render::VideoRenderContext& context, ImageHolder&& input) override;
  void createShareResource() override;
  void shareResource(EffectBase* prototype) override;

  EffectItemNumber amplitude{items, L"横幅", 100, 0, 2000, 1};
  EffectItemNumber period{items, L"高さ", 100, 0, 2000, 1};
  EffectItemNumber frequency{items, L"周期", 1, -40, 40, 0.01};
  EffectItemCheck vertical{items, L"縦ラスター"};
  EffectItemCheck random{items, L"ランダム振幅"};

  const std::shared_ptr<CommonResource>& getCommonResource() const { return common_; }

 private:
  std::shared_ptr<CommonResource> common_;
};

}  // namespace Effect
