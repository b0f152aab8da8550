#pragma once

#include <memory>

#include "effect/EffectBase.h"
#include "effect/EffectItemNumber.h"
#include "media/gpu/PixelShader.h"
#include "media/resource/ShaderResource.h"

namespace Effect {

// "シャープ": unsharp masking: the difference between the image and a blurred copy is added to the image.
class ShapeFilter : public EffectBase, public Resource::ShaderResource {
 public:
  static constexpr const wchar_t* kName = L"シャープ";

  // The sharpen shader: the image and its blurred copy; [level] in the shared constant buffer.
  struct CommonResource {
    Media::PixelShader sharpen;
  };

  ShapeFilter();
  std::shared_ptr<EffectBase> createInstance() override;
  ImageHolder& filterVideo(ImageHolder& result, Render::VideoRenderContext& context, ImageHolder&& input) override;
  void createShareResource() override;
  void shareResource(EffectBase* prototype) override;

  EffectItemNumber strength{items, L"強さ", 50, 0, 800, 0.1};
  EffectItemNumber range{items, L"範囲", 5, 0, 100, 1};

  const std::shared_ptr<CommonResource>& getCommonResource() const { return common_; }

 private:
  std::shared_ptr<CommonResource> common_;
};

}  // namespace Effect
