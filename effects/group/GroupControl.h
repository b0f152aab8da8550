#pragma once

#include <memory>

#include "effect/EffectItemLayerRange.h"
#include "effect/EffectItemNumber.h"
#include "effects/anchor/MoveEffect.h"
#include "render/GroupControlState.h"
#include "system/Matrix4.h"

namespace Effect {

// "グループ制御": moves, turns and scales every picture object of the layers below it as one object. Each frame
// its controlVideo computes the group's transform (combined with the enclosing groups'), the view its objects
// are seen through when no camera is in force, and whether the whole nest only moves in the picture plane.
class GroupControl : public MoveEffect, public Render::GroupControlState {
 public:
  static constexpr const wchar_t* kName = L"グループ制御";

  GroupControl();
  std::shared_ptr<EffectBase> createInstance() override;
  void controlVideo(Render::VideoRenderContext& context) override;
  Render::OutputView& getOutputView(Render::OutputView& result, Render::VideoRenderContext& context) override;
  EffectItemLayerRange& getLayerRange() override { return range; }

  // Rz x Ry x Rx x S x T of the items at the context's frame.
  System::Matrix4 groupTransform(const Render::RenderContext& context) const;
  // Scale 100 and no z, no turn about any axis: the group only moves in the picture plane.
  bool isFlat(const Render::RenderContext& context) const;
  // The view of a default camera at distance 1024 whose vanishing point lies on (x, y) of the picture.
  static System::Matrix4 groupView(float x, float y, float width, float height);

  EffectItemNumber x{items, L"X", 0, -100000, 100000, 0.01};
  EffectItemNumber y{items, L"Y", 0, -100000, 100000, 0.01};
  EffectItemNumber z{items, L"Z", 0, -100000, 100000, 0.01};
  EffectItemNumber rotationX{items, L"X軸回転", 0, -3600, 3600, 0.01};
  EffectItemNumber rotationY{items, L"Y軸回転", 0, -3600, 3600, 0.01};
  EffectItemNumber rotationZ{items, L"Z軸回転", 0, -3600, 3600, 0.01};
  EffectItemNumber zoom{items, L"拡大率", 100, 0, 10000, 0.001};
  EffectItemLayerRange range;

 private:
  std::unique_ptr<LinkedItems> link_;
};

}  // namespace Effect
