#pragma once

#include <memory>

#include "effect/EffectBase.h"
#include "effect/EffectItemCheck.h"
#include "effect/EffectItemNumber.h"
#include "media/gpu/PixelShader.h"

namespace Effect {

// "放射ブラー": each pixel averaged along its way towards a centre. The flash borrows its prototype's stage.
class BlurFilter : public EffectBase {
 public:
  static constexpr const wchar_t* kName = L"放射ブラー";

  // The shader and its 32-byte block: sampleNum int, sampleStep float, center float2, offset float2.
  struct CommonResource {
    Media::PixelShader radial;
    std::shared_ptr<Gpu::Buffer> constants;
  };

  BlurFilter();
  std::shared_ptr<EffectBase> createInstance() override;
  ImageHolder& filterVideo(ImageHolder& result, Render::VideoRenderContext& context, ImageHolder&& input) override;
  void createShareResource() override;
  void shareResource(EffectBase* prototype) override;

  // A new image: the radial blur of range percent towards (width / 2 + x, height / 2 + y). Unless keepSize the
  // image grows to where its corners scale to (at most 16384 a side) and the object's centre (centreX, centreY)
  // moves so the unblurred content stays in place. A range of 0 or less gives a copy.
  ImageHolder radialBlur(Media::ResourceBuffer& image, float& centreX, float& centreY, float range, float x,
                         float y, bool keepSize);
  // The registered prototype; throws "default effect not found" without it.
  static std::shared_ptr<BlurFilter> prototype();

  EffectItemNumber range{items, L"範囲", 20, 0, 80, 0.01};
  EffectItemNumber x{items, L"X", 0, -2000, 2000, 0.1};
  EffectItemNumber y{items, L"Y", 0, -2000, 2000, 0.1};
  EffectItemCheck fixedSize{items, L"サイズ固定"};

  const std::shared_ptr<CommonResource>& getCommonResource() const { return common_; }

 private:
  std::shared_ptr<CommonResource> common_;
};

}  // namespace Effect
