#pragma once

#include <memory>

#include "effect/EffectBase.h"
#include "effect/EffectItemColor.h"
#include "effect/EffectItemNumber.h"
#include "media/gpu/PixelShader.h"
#include "media/resource/ShaderResource.h"
#include "media/resource/ShaderStateResource.h"

namespace Effect {

// "カラーキー": the pixels within a YCbCr box around a key colour become transparent.
class ColorKeyFilter : public EffectBase, public Resource::ShaderResource, public Resource::ShaderStateResource {
 public:
  static constexpr const wchar_t* kName = L"カラーキー";

  // Mask and boundary correction, and their 32-byte block: key float3, range int, len float3, divide float.
  struct CommonResource {
    Media::PixelShader mask;
    Media::PixelShader boundary;
    std::shared_ptr<Gpu::Buffer> constants;
  };

  ColorKeyFilter();
  std::shared_ptr<EffectBase> createInstance() override;
  ImageHolder& filterVideo(ImageHolder& result, Render::VideoRenderContext& context, ImageHolder&& input) override;
  void createShareResource() override;
  void shareResource(EffectBase* prototype) override;

  EffectItemNumber lumaRange{items, L"輝度範囲", 400, 0, 4096, 1};
  EffectItemNumber chromaRange{items, L"色差範囲", 400, 0, 4096, 1};
  EffectItemNumber boundary{items, L"境界補正", 1, 0, 80, 1};
  EffectItemColor key{items, L"基準色", EffectItem::kColorOrNone};

  const std::shared_ptr<CommonResource>& getCommonResource() const { return common_; }

 private:
  std::shared_ptr<CommonResource> common_;
};

}  // namespace Effect
