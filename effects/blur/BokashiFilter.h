#pragma once

#include <memory>

#include "effect/EffectBase.h"
#include "effect/EffectItemCheck.h"
#include "effect/EffectItemNumber.h"
#include "effects/blur/BoxBlur.h"
#include "media/resource/BlurStage.h"
#include "media/resource/ShaderResource.h"

namespace Effect {

// "ぼかし": the box blur of the shared stage, with optional emphasis of the highlights (the light passes around
// the blur). Its prototype lends the stage to every effect that blurs, and to the soft edges of the wipe masks.
class BokashiFilter : public EffectBase, public Resource::BlurStage, public Resource::ShaderResource {
 public:
  static constexpr const wchar_t* kName = L"ぼかし";
  using BlurMode = BoxBlur::Mode;

  struct CommonResource {
    BoxBlur stage;
  };

  BokashiFilter();
  std::shared_ptr<EffectBase> createInstance() override;
  ImageHolder& filterVideo(ImageHolder& result, Render::VideoRenderContext& context, ImageHolder&& input) override;
  void createShareResource() override;
  void shareResource(EffectBase* prototype) override;

  // The shared stage (BoxBlur): range in pixels, aspect -1..1, a BlurMode. Range 0 returns the image itself.
  ImageHolder blur(ImageHolder image, int range, float aspect, int mode) override;
  // One growing pass per axis with the radius.
  ImageHolder blurSinglePass(ImageHolder image, int radius);
  // The registered prototype, whose stage the other effects use; throws "default effect not found" without it.
  static std::shared_ptr<BokashiFilter> prototype();

  EffectItemNumber range{items, L"範囲", 5, 0, 1000, 1};
  EffectItemNumber aspect{items, L"縦横比", 0, -100, 100, 0.01};
  EffectItemNumber light{items, L"光の強さ", 0, 0, 60, 0.1};
  EffectItemCheck fixedSize{items, L"サイズ固定"};

  const std::shared_ptr<CommonResource>& getCommonResource() const { return common_; }

 private:
  std::shared_ptr<CommonResource> common_;
};

}  // namespace Effect
