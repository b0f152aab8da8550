#pragma once

#include <memory>

#include "effect/EffectBase.h"
#include "effect/EffectItemCheck.h"
#include "media/gpu/PixelShader.h"
#include "media/resource/ShaderResource.h"

namespace Effect {

// "反転": flips the image vertically and horizontally, inverts its luma and its hue and its transparency, in
// that order, each pass into a new image of the same size.
class BasicInvert : public EffectBase, public Resource::ShaderResource {
 public:
  static constexpr const wchar_t* kName = L"反転";

  // The flip shader [offset int2, step int2], the colour shader [offset, step, invert] and the alpha shader.
  struct CommonResource {
    Media::PixelShader flip;
    Media::PixelShader color;
    Media::PixelShader alpha;
  };

  BasicInvert();
  std::shared_ptr<EffectBase> createInstance() override;
  ImageHolder& filterVideo(ImageHolder& result, Render::VideoRenderContext& context, ImageHolder&& input) override;
  void createShareResource() override;
  void shareResource(EffectBase* prototype) override;

  EffectItemCheck vertical{items, L"上下反転"};
  EffectItemCheck horizontal{items, L"左右反転"};
  EffectItemCheck luma{items, L"輝度反転"};
  EffectItemCheck hue{items, L"色相反転"};
  EffectItemCheck transparency{items, L"透明度反転"};

  const std::shared_ptr<CommonResource>& getCommonResource() const { return common_; }

 private:
  std::shared_ptr<CommonResource> common_;
};

}  // namespace Effect
