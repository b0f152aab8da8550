#pragma once

#include "component/setting/color/EffectColorInputBase.h"

namespace Component {

// Red, green and blue as 0..255: the 8-bit form of the window's colour.
class EffectColorInputRGBControl : public EffectColorInputBase {
 public:
  EffectColorInputRGBControl(Window::ControlArea& area, EffectColorSettingComponent& window);
  void refresh() override;
  void changed(int row, double value) override;
};

}  // namespace Component
