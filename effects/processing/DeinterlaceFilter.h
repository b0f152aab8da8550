#pragma once

#include <memory>

#include "effect/EffectBase.h"
#include "effect/EffectItemSelect.h"
#include "media/gpu/PixelShader.h"
#include "media/resource/ShaderResource.h"

namespace Effect {

// "インターレース解除": rebuilds the odd or the even rows from their neighbours, or blends every row with both.
class DeinterlaceFilter : public EffectBase, public Resource::ShaderResource {
 public:
  static constexpr const wchar_t* kName = L"インターレース解除";

  // The interpolation shader; [type int] in the shared constant buffer.
  struct CommonResource {
    Media::PixelShader deinterlace;
  };

  DeinterlaceFilter();
  std::shared_ptr<EffectBase> createInstance() override;
  ImageHolder& filterVideo(ImageHolder& result, Render::VideoRenderContext& context, ImageHolder&& input) override;
  void createShareResource() override;
  void shareResource(EffectBase* prototype) override;

  EffectItemSelect method;

  const std::shared_ptr<CommonResource>& getCommonResource() const { return common_; }

 private:
  std::shared_ptr<CommonResource> common_;
};

}  // namespace Effect
