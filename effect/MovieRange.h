#pragma once

#include "effect/MovementBase.h"

namespace Effect {

// Two values read by the media clip timing itself; as a value, the first one. Not listed in menus.
class MovieRange : public MovementBase {
 public:
  MovieRange();

  double getValue(const EffectItemNumber& item, const Render::FramePosition& position,
                  const Render::RenderContext* context) const override;

};

}  // namespace Effect
