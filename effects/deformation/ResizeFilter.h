#pragma once

#include <memory>

#include "effect/EffectBase.h"
#include "effect/EffectItemCheck.h"
#include "effect/EffectItemNumber.h"
#include "media/resource/ShaderResource.h"
#include "media/resource/ShaderStateResource.h"

namespace Effect {

// "リサイズ": rescales the image by a factor per axis, or to a size in pixels, with footprint sampling or with
// the nearest pixel; the object's centre stays.
class ResizeFilter : public EffectBase, public Resource::ShaderResource, public Resource::ShaderStateResource {
 public:
  static constexpr const wchar_t* kName = L"リサイズ";

  ResizeFilter();
  std::shared_ptr<EffectBase> createInstance() override;
  ImageHolder& filterVideo(ImageHolder& result, Render::VideoRenderContext& context, ImageHolder&& input) override;

  EffectItemNumber zoom{items, L"拡大率", 100, 0, 10000, 0.001};
  EffectItemNumber x{items, L"X", 100, 0, 10000, 0.001};
  EffectItemNumber y{items, L"Y", 100, 0, 10000, 0.001};
  EffectItemCheck nearest{items, L"補間なし"};
  EffectItemCheck pixels{items, L"ピクセル数でサイズ指定"};
};

}  // namespace Effect
