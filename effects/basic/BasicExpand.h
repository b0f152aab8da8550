#pragma once

#include "effect/EffectBase.h"
#include "effect/EffectItemCheck.h"
#include "effect/EffectItemNumber.h"
#include "media/resource/ShaderResource.h"

namespace Effect {

// "領域拡張": enlarges the image by margins on its four sides, transparent or repeating the edge pixels.
class BasicExpand : public EffectBase, public Resource::ShaderResource {
 public:
  static constexpr const wchar_t* kName = L"領域拡張";
  BasicExpand();
  std::shared_ptr<EffectBase> createInstance() override;
  ImageHolder& filterVideo(ImageHolder& result, Render::VideoRenderContext& context, ImageHolder&& input) override;

  EffectItemNumber top{items, L"上", 0, 0, 4000, 1};
  EffectItemNumber bottom{items, L"下", 0, 0, 4000, 1};
  EffectItemNumber left{items, L"左", 0, 0, 4000, 1};
  EffectItemNumber right{items, L"右", 0, 0, 4000, 1};
  EffectItemCheck fill{items, L"塗りつぶし"};
};

}  // namespace Effect
