#pragma once

#include <memory>

#include "effect/EffectBase.h"
#include "effect/EffectItemCheck.h"
#include "effect/EffectItemColor.h"
#include "effect/EffectItemNumber.h"
#include "media/resource/ShaderResource.h"
#include "media/resource/ShaderStateResource.h"

namespace Effect {

// "ドロップシャドウ": a shadow of the silhouette in a colour and density, spread by the blur stage and offset from
// the object; drawn into the object's image beneath it (the image grows, the object stays in place) or as a
// separate drawing before the object.
class DropShadowFilter : public EffectBase, public Resource::ShaderResource, public Resource::ShaderStateResource {
 public:
  static constexpr const wchar_t* kName = L"ドロップシャドウ";

  DropShadowFilter();
  std::shared_ptr<EffectBase> createInstance() override;
  ImageHolder& filterVideo(ImageHolder& result, Render::VideoRenderContext& context, ImageHolder&& input) override;

  EffectItemNumber x{items, L"X", -40, -1000, 1000, 1};
  EffectItemNumber y{items, L"Y", 24, -1000, 1000, 1};
  EffectItemNumber density{items, L"濃さ", 40, 0, 100, 0.1};
  EffectItemNumber spread{items, L"拡散", 10, 0, 500, 1};
  EffectItemColor color{items, L"影色"};
  EffectItemCheck separate{items, L"影を別オブジェクトで描画"};
};

}  // namespace Effect
