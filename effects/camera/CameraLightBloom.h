#pragma once

#include <memory>

#include "effect/EffectBase.h"
#include "effect/EffectItemNumber.h"
#include "media/gpu/PixelShader.h"
#include "media/resource/ShaderResource.h"
#include "media/resource/ShaderStateResource.h"

namespace Effect {

// "ライトブルーム(カメラ制御)": after the camera composed its scene, a glow of ever wider halos around the parts
// brighter than white.
class CameraLightBloom : public EffectBase, public Resource::ShaderResource, public Resource::ShaderStateResource {
 public:
  static constexpr const wchar_t* kName = L"ライトブルーム(カメラ制御)";

  // The box passes along x and along y [range int, divive float] and their constant block.
  struct CommonResource {
    Media::PixelShader blurX;
    Media::PixelShader blurY;
    std::shared_ptr<Gpu::Buffer> constant0;
  };

  CameraLightBloom();
  std::shared_ptr<EffectBase> createInstance() override;
  void controlVideo(Render::VideoRenderContext& context) override;
  void createShareResource() override;
  void shareResource(EffectBase* prototype) override;

  const std::shared_ptr<CommonResource>& getCommonResource() const { return common_; }

  EffectItemNumber strength{items, L"強さ", 100, 0, 500, 0.1};
  EffectItemNumber spread{items, L"拡散", 400, 0, 2000, 1};

 private:
  std::shared_ptr<CommonResource> common_;
};

}  // namespace Effect
