#pragma once

#include <memory>

#include "effect/EffectBase.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectItemSelect.h"
#include "effects/OptionList.h"
#include "media/gpu/PixelShader.h"
#include "media/resource/ShaderStateResource.h"

namespace Effect {

// "色ずれ": two of the red, green and blue channels shifted apart along an angle.
class ColorShiftFilter : public EffectBase, public Resource::ShaderStateResource {
 public:
  static constexpr const wchar_t* kName = L"色ずれ";

  // The shader and its 48-byte block: inverseSize, offset, offsetR, offsetG, offsetB (float2 each), alpha float,
  // mode int.
  struct CommonResource {
    Media::PixelShader shift;
    std::shared_ptr<Gpu::Buffer> constants;
  };

  ColorShiftFilter();
  std::shared_ptr<EffectBase> createInstance() override;
  ImageHolder& filterVideo(ImageHolder& result, Render::VideoRenderContext& context, ImageHolder&& input) override;
  void createShareResource() override;
  void shareResource(EffectBase* prototype) override;

  EffectItemNumber distance{items, L"ずれ幅", 5, 0, 2000, 0.1};
  EffectItemNumber angle{items, L"角度", 90, -3600, 3600, 0.01};
  EffectItemNumber strength{items, L"強さ", 100, 0, 100, 1};
  EffectItemSelect kind{items, L"色ずれの種類", 0, &OptionList::colorShiftType};

  const std::shared_ptr<CommonResource>& getCommonResource() const { return common_; }

 private:
  std::shared_ptr<CommonResource> common_;
};

}  // namespace Effect
