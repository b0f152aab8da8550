#pragma once

#include "effects/anchor/AnchorEffectBase.h"

namespace Effect {

// The anchor base of output and control effects: the object's outline (or a centre handle), its scale squares,
// the camera's axis handles, the centre markers, the section anchors and the movement path, all moving the
// object's own "X", "Y" and "Z"; object drags snap to the preview's snap points.
class MoveEffect : public AnchorEffectBase {
 public:
  using AnchorEffectBase::AnchorEffectBase;

  void makeAnchor(Render::VideoRenderContext& context, const EffectPtr& effect, int32_t width,
                  int32_t height) override;
  void dragAnchor(Anchor::AnchorEvent& event) override;
  System::Vector4 getAnchorPosition(Render::VideoRenderContext& context, double frame) override;

  // Recomputed by makeAnchor each frame: the object's centre, not its outline, is the handle.
  bool showCentreAnchor = false;
  // The class's own scale item, dragged by the corner squares; null for none.
  EffectItemNumber* ownScaleItem = nullptr;

 protected:
  // The item the corner squares drag and whether it is the source's size item.
  EffectItemNumber* scaleItemOf(const Render::VideoRenderContext& context, bool& sourceSize) const;
  // Whether every position movement and the scale item's movement have editable points.
  bool pointsEditable(const EffectItemNumber* scaleItem) const;

 private:
  void addWholeObjectAnchor(Render::VideoRenderContext& context, const EffectPtr& effect, int32_t width,
                            int32_t height, uint32_t flags);
  void addCurrentPointAnchors(Render::VideoRenderContext& context, const EffectPtr& effect, int32_t pointIndex,
                              int32_t width, int32_t height);
  void addSectionPointAnchor(Render::VideoRenderContext& context, const EffectPtr& effect, int32_t pointIndex,
                             int32_t width, int32_t height, uint32_t flags);
  // The placement at stored point i: the view at its frame with the position items' values at the point plus
  // the position offsets that other effects add.
  Render::OutputView pointPlacement(Render::VideoRenderContext& context, const std::array<int32_t, 3>& indices);
  // Snaps a dragged position to the preview's snap points.
  System::Vector4 snap(const Anchor::AnchorEvent& event, const System::Vector4& q) const;
};

}  // namespace Effect
