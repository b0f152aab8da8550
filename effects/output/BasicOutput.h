#pragma once

#include <memory>

#include "effect/EffectItemNumber.h"
#include "effect/EffectItemSelect.h"
#include "effects/anchor/MoveEffect.h"
#include "effects/output/OutputShaderEffect.h"
#include "render/PlaneDrawingOutput.h"

namespace Effect {

// The standard picture output: places the object by its own position, centre, rotation, scale, aspect,
// transparency and blend mode on top of what the chain set, draws it with the object output stage and publishes
// the position anchors. "標準描画" and "映像再生" are its two forms.
class BasicOutput : public MoveEffect, public OutputShaderEffect, public Render::PlaneDrawingOutput {
 public:
  // The object constant block the drawing fills, made once on the registered prototype.
  struct CommonResource {
    std::shared_ptr<Gpu::Buffer> constantBuffer;
  };

  BasicOutput(const wchar_t* name, uint8_t code);

  Render::OutputView& getOutputView(Render::OutputView& result, Render::VideoRenderContext& context) override;
  void outputVideo(Render::VideoRenderContext& context, Media::RenderBuffer& frame, ImageHolder& image) override;
  // Plain drawing takes planes; through a camera the picture is converted first.
  bool drawsPlanes(Render::VideoRenderContext& context) override;
  void createShareResource() override;
  void shareResource(EffectBase* prototype) override;

  EffectItemNumber x{items, L"X", 0, -100000, 100000, 0.01};
  EffectItemNumber y{items, L"Y", 0, -100000, 100000, 0.01};
  EffectItemNumber z{items, L"Z", 0, -100000, 100000, 0.01};
  EffectItemNumber centerX{items, L"中心X", 0, -5000, 5000, 0.01};
  EffectItemNumber centerY{items, L"中心Y", 0, -5000, 5000, 0.01};
  EffectItemNumber centerZ{items, L"中心Z", 0, -5000, 5000, 0.01};
  EffectItemNumber rotationX{items, L"X軸回転", 0, -3600, 3600, 0.01};
  EffectItemNumber rotationY{items, L"Y軸回転", 0, -3600, 3600, 0.01};
  EffectItemNumber rotationZ{items, L"Z軸回転", 0, -3600, 3600, 0.01};
  EffectItemNumber zoom{items, L"拡大率", 100, 0, 10000, 0.001};
  EffectItemNumber aspect{items, L"縦横比", 0, -100, 100, 0.001};
  EffectItemNumber transparency{items, L"透明度", 0, 0, 100, 0.01};
  EffectItemSelect blend;

 protected:
  const std::shared_ptr<Gpu::Buffer>& objectConstantBuffer() override;

 private:
  std::unique_ptr<LinkedItems> link_;
  std::shared_ptr<CommonResource> common_;
};

}  // namespace Effect
