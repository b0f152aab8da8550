#pragma once

#include "effect/MovementBase.h"

namespace Effect {

// The interpolated curve travelled at constant speed along the 3-D path, shaped by the time curve.
class InterpolationSpeed : public MovementBase {
 public:
  InterpolationSpeed();

  double getValue(const EffectItemNumber& item, const Render::FramePosition& position,
                  const Render::RenderContext* context) const override;
  int32_t getSectionIndex(const EffectItemNumber& item, const Render::FramePosition& position) const override;

 private:
  struct Located {
    int32_t section;
    double progress;
    std::vector<Point> points;  // P(-1) .. P(N + 1), index + 1
    std::vector<double> lengths;  // L(-1) .. L(N), index + 1
  };
  Located locate(const EffectItemNumber& item, const Render::FramePosition& position) const;
};

}  // namespace Effect
