#pragma once

#include <memory>

#include "effect/EffectBase.h"
#include "effect/EffectItemCheck.h"
#include "effect/EffectItemNumber.h"
#include "effects/output/OutputShaderEffect.h"

namespace Effect {

// "画像ループ": repeats the image across and down, shifted by an offset in image widths and heights, as one image
// or with every tile drawn as an object of its own.
class ImageLoop : public EffectBase, public OutputShaderEffect {
 public:
  static constexpr const wchar_t* kName = L"画像ループ";

  ImageLoop();
  std::shared_ptr<EffectBase> createInstance() override;
  ImageHolder& filterVideo(ImageHolder& result, Render::VideoRenderContext& context, ImageHolder&& input) override;

  EffectItemNumber across{items, L"横回数", 1, 1, 100, 1};
  EffectItemNumber down{items, L"縦回数", 1, 1, 100, 1};
  EffectItemNumber offsetX{items, L"オフセットX", 0, -10000, 10000, 0.001};
  EffectItemNumber offsetY{items, L"オフセットY", 0, -10000, 10000, 0.001};
  EffectItemCheck separate{items, L"個別オブジェクト"};

 private:
  // The image repeated over a width x height image with texture coordinates from (u, v) over (nu, nv) repeats.
  std::unique_ptr<Media::ResourceBuffer> tile(Media::ResourceBuffer& image, uint32_t width, uint32_t height, float u,
                                              float v, float nu, float nv);
};

}  // namespace Effect
