#pragma once

#include <memory>

#include "effect/EffectBase.h"
#include "effect/EffectItemInteger.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectItemSelect.h"
#include "media/gpu/PixelShader.h"
#include "media/resource/ShaderResource.h"
#include "media/resource/ShaderStateResource.h"

namespace Gpu {
class Buffer;
}  // namespace Gpu

namespace Effect {

// "ノイズ": animated procedural noise multiplied into the image's alpha and colour, or into its colour only. The
// same seed gives the same noise at the same frame.
class NoiseFilter : public EffectBase, public Resource::ShaderResource, public Resource::ShaderStateResource {
 public:
  static constexpr const wchar_t* kName = L"ノイズ";

  // The noise shader with its 48-byte block: step float3, type int, offset float2, cycle float2, accelerate,
  // level, limit, limitRatio.
  struct CommonResource {
    Media::PixelShader noise;
    std::shared_ptr<Gpu::Buffer> constants;
  };

  NoiseFilter();
  std::shared_ptr<EffectBase> createInstance() override;
  ImageHolder& filterVideo(ImageHolder& result, Render::VideoRenderContext& context, ImageHolder&& input) override;
  void createShareResource() override;
  void shareResource(EffectBase* prototype) override;

  EffectItemNumber strength{items, L"強さ", 100, 0, 200, 0.1};
  EffectItemNumber speedX{items, L"速度X", 0, -800, 800, 0.1};
  EffectItemNumber speedY{items, L"速度Y", 0, -800, 800, 0.1};
  EffectItemNumber change{items, L"変化速度", 0, 0, 800, 0.1};
  EffectItemNumber cycleX{items, L"周期X", 1, 0, 100, 0.01};
  EffectItemNumber cycleY{items, L"周期Y", 1, 0, 100, 0.01};
  EffectItemNumber threshold{items, L"しきい値", 0, 0, 100, 0.1};
  EffectItemInteger seed{items, L"シード", 0};
  EffectItemSelect composition;
  EffectItemSelect noiseType;

  const std::shared_ptr<CommonResource>& getCommonResource() const { return common_; }

 private:
  std::shared_ptr<CommonResource> common_;
};

}  // namespace Effect
