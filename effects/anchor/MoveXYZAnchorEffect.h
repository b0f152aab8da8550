#pragma once

#include "effects/anchor/AnchorEffectBase.h"

namespace Effect {

// The anchor base of the coordinate effect: a point in space from "X", "Y" and "Z", dragged on all three axes.
// The anchors themselves are the class's own.
class MoveXYZAnchorEffect : public AnchorEffectBase {
 public:
  using AnchorEffectBase::AnchorEffectBase;

  void dragAnchor(Anchor::AnchorEvent& event) override;
};

}  // namespace Effect
