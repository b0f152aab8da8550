#pragma once

#include <memory>

#include "effect/EffectBase.h"
#include "effect/EffectItemCheck.h"
#include "effect/EffectItemNumber.h"
#include "media/gpu/PixelShader.h"
#include "media/resource/ShaderResource.h"
#include "media/resource/ShaderStateResource.h"

namespace Effect {

// "拡散光": the image with a soft, diffused light of itself drawn over it.
class DiffusionFilter : public EffectBase, public Resource::ShaderResource, public Resource::ShaderStateResource {
 public:
  static constexpr const wchar_t* kName = L"拡散光";

  // The combine shader: texture0 the blurred light, frameBuffer the image; constants (offset int2, level float)
  // in the shared 16-byte buffer.
  struct CommonResource {
    Media::PixelShader combine;
  };

  DiffusionFilter();
  std::shared_ptr<EffectBase> createInstance() override;
  ImageHolder& filterVideo(ImageHolder& result, Render::VideoRenderContext& context, ImageHolder&& input) override;
  void createShareResource() override;
  void shareResource(EffectBase* prototype) override;

  EffectItemNumber strength{items, L"強さ", 50, 0, 100, 0.1};
  EffectItemNumber spread{items, L"拡散", 12, 0, 500, 1};
  EffectItemCheck fixedSize{items, L"サイズ固定"};

  const std::shared_ptr<CommonResource>& getCommonResource() const { return common_; }

 private:
  std::shared_ptr<CommonResource> common_;
};

}  // namespace Effect
