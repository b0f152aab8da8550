#pragma once

#include "effects/anchor/AnchorEffectBase.h"

namespace Effect {

// The anchor base of two-dimensional filters: one point in the object's own plane from the "X" and "Y" kind of
// items, dragged along the plane.
class MoveXYAnchorEffect : public AnchorEffectBase {
 public:
  using AnchorEffectBase::AnchorEffectBase;

  void makeAnchor(Render::VideoRenderContext& context, const EffectPtr& effect, int32_t width,
                  int32_t height) override;
  void dragAnchor(Anchor::AnchorEvent& event) override;
  void setCurrentAnchor(Render::VideoRenderContext& context, const EffectPtr& effect, int32_t pointIndex,
                        uint32_t flags) override;
  void setSectionAnchor(Render::VideoRenderContext& context, const EffectPtr& effect, int32_t pointIndex,
                        uint32_t flags) override;
  System::Vector4 getAnchorPosition(Render::VideoRenderContext& context, double frame) override;
};

}  // namespace Effect
