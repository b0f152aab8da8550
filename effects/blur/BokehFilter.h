#pragma once

#include <memory>

#include "effect/EffectBase.h"
#include "effect/EffectItemCheck.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectItemSelect.h"
#include "media/gpu/PixelShader.h"
#include "media/resource/FigureList.h"
#include "media/resource/FigureResource.h"
#include "media/resource/ShaderResource.h"
#include "media/resource/ShaderStateResource.h"

namespace Effect {

// "レンズブラー": a lens blur whose kernel is a figure, with the highlights emphasised by the light passes.
// Kernels wider than 80 texels run over a reduced image.
class BokehFilter : public EffectBase,
                    public Resource::FigureResource,
                    public Resource::ShaderResource,
                    public Resource::ShaderStateResource {
 public:
  static constexpr const wchar_t* kName = L"レンズブラー";
  // The widest kernel drawn directly.
  static constexpr int32_t kDirectKernel = 80;

  // The grow, keep-size and reduced-image shaders and their 32-byte block: offset float2, step float2, ratio
  // float2, sampleNum int.
  struct CommonResource {
    Media::PixelShader grow;
    Media::PixelShader keepSize;
    Media::PixelShader reduced;
    std::shared_ptr<Gpu::Buffer> constants;
  };

  BokehFilter();
  std::shared_ptr<EffectBase> createInstance() override;
  ImageHolder& filterVideo(ImageHolder& result, Render::VideoRenderContext& context, ImageHolder&& input) override;
  void createShareResource() override;
  void shareResource(EffectBase* prototype) override;

  // The blur with figure shape as a (2R + 1)-sided kernel; the image grows by R on each side unless keepSize.
  // R 0, or a figure that gives no mask (logged), returns the image itself.
  ImageHolder lensBlur(ImageHolder image, int32_t shape, int32_t range, bool keepSize,
                       const Resource::FigureList::SceneSize& scene = {});
  // The image reduced by factor in both directions (each output texel the mean of factor texels per axis).
  ImageHolder reduceImage(Media::ResourceBuffer& image, int32_t factor);

  EffectItemNumber range{items, L"範囲", 5, 0, 1000, 1};
  EffectItemNumber light{items, L"光の強さ", 32, 0, 60, 0.1};
  EffectItemSelect shape{items, L"形状", 1, &figureList->names};
  EffectItemCheck fixedSize{items, L"サイズ固定"};

  const std::shared_ptr<CommonResource>& getCommonResource() const { return common_; }

 private:
  std::shared_ptr<CommonResource> common_;
};

}  // namespace Effect
