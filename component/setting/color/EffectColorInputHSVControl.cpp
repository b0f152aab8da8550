/*
 * Maps the three rows to the window's hue, saturation and value, scaling degrees and percent to
 * 0..1.
 */
#include "component/setting/color/EffectColorInputHSVControl.h"

#include <algorithm>

#include "component/setting/color/EffectColorSettingComponent.h"

namespace Component {

EffectColorInputHSVControl::EffectColorInputHSVControl(Window::ControlArea& area, EffectColorSettingComponent& window)
    : EffectColorInputBase(area, window, {{{L"H", 360.0, 0.1}, {L"S", 100.0, 0.1}, {L"V", 100.0, 0.1}}}) {
  // The first numbers come from a fresh conversion of window.color; refresh uses window.hsv
  // afterwards.
  const System::ColorHSV fresh = System::RGBtoHSV(window.color.r, window.color.g, window.color.b);
  show({fresh.h * 360.0, fresh.s * 100.0, fresh.v * 100.0});
}

void EffectColorInputHSVControl::refresh() {
  show({window.hsv.h * 360.0, window.hsv.s * 100.0, window.hsv.v * 100.0});
}

void EffectColorInputHSVControl::changed(int row, double value) {
  System::ColorHSV next = window.hsv;
  // Only the edited part changes: 180 on row 0 gives h = 0.5, 50 on row 1 gives s = 0.5, and input
  // out of range clamps.
  const double full = row == 0 ? 360.0 : 100.0;
  float* parts[3] = {&next.h, &next.s, &next.v};
  *parts[row] = static_cast<float>(std::clamp(value / full, 0.0, 1.0));
  window.setHSV(next);
}

}  // namespace Component
