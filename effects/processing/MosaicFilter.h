#pragma once

#include <memory>

#include "effect/EffectBase.h"
#include "effect/EffectItemNumber.h"
#include "media/gpu/PixelShader.h"
#include "media/resource/ShaderResource.h"

namespace Effect {

// "モザイク": averages the image in square blocks whose grid is centred on the image.
class MosaicFilter : public EffectBase, public Resource::ShaderResource {
 public:
  static constexpr const wchar_t* kName = L"モザイク";

  // The block shader reading the reduced image; [offset float2, length] in the shared constant buffer.
  struct CommonResource {
    Media::PixelShader mosaic;
  };

  MosaicFilter();
  std::shared_ptr<EffectBase> createInstance() override;
  ImageHolder& filterVideo(ImageHolder& result, Render::VideoRenderContext& context, ImageHolder&& input) override;
  void createShareResource() override;
  void shareResource(EffectBase* prototype) override;

  EffectItemNumber size{items, L"サイズ", 12, 1, 2000, 1};

  const std::shared_ptr<CommonResource>& getCommonResource() const { return common_; }

 private:
  std::shared_ptr<CommonResource> common_;
};

}  // namespace Effect
