#pragma once

#include <memory>

#include "effect/EffectBase.h"
#include "effect/EffectItemNumber.h"
#include "media/gpu/PixelShader.h"
#include "media/resource/ShaderResource.h"

namespace Effect {

// "ノイズ除去": a thresholded smoothing over a square neighbourhood: small differences are evened out, large ones
// (edges) kept. Alpha never changes.
class NoiseReductionFilter : public EffectBase, public Resource::ShaderResource {
 public:
  static constexpr const wchar_t* kName = L"ノイズ除去";

  // The smoothing shader; [range int, level, limit] in the shared constant buffer.
  struct CommonResource {
    Media::PixelShader smooth;
  };

  NoiseReductionFilter();
  std::shared_ptr<EffectBase> createInstance() override;
  ImageHolder& filterVideo(ImageHolder& result, Render::VideoRenderContext& context, ImageHolder&& input) override;
  void createShareResource() override;
  void shareResource(EffectBase* prototype) override;

  EffectItemNumber strength{items, L"強さ", 100, 0, 100, 0.1};
  EffectItemNumber range{items, L"範囲", 2, 1, 8, 1};
  EffectItemNumber threshold{items, L"しきい値", 20, 0, 200, 1};

  const std::shared_ptr<CommonResource>& getCommonResource() const { return common_; }

 private:
  std::shared_ptr<CommonResource> common_;
};

}  // namespace Effect
