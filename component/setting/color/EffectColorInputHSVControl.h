#pragma once

#include "component/setting/color/EffectColorInputBase.h"

namespace Component {

// Hue in degrees (0..360), saturation and value in percent, to a tenth: the window's own hue, saturation and
// value, which a grey or black keeps (so they may differ from a fresh conversion of the colour).
class EffectColorInputHSVControl : public EffectColorInputBase {
 public:
  EffectColorInputHSVControl(Window::ControlArea& area, EffectColorSettingComponent& window);
  void refresh() override;
  void changed(int row, double value) override;
};

}  // namespace Component
