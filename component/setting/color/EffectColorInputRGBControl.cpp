/*
 * Shows the window's colour as three 0..255 rows and writes an edited row back. refresh reads the
 * colour's 8-bit form, and changed replaces one channel before the window stores and applies the
 * colour.
 */
#include "component/setting/color/EffectColorInputRGBControl.h"

#include <cmath>

#include "component/setting/color/EffectColorSettingComponent.h"

namespace Component {

EffectColorInputRGBControl::EffectColorInputRGBControl(Window::ControlArea& area, EffectColorSettingComponent& window)
    : EffectColorInputBase(area, window, {{{L"R", 255.0, 1.0}, {L"G", 255.0, 1.0}, {L"B", 255.0, 1.0}}}) {
  refresh();
}

void EffectColorInputRGBControl::refresh() {
  const System::ColorRGB24 bytes = System::toRGB24(window.color.r, window.color.g, window.color.b);
  show({static_cast<double>(bytes[0]), static_cast<double>(bytes[1]), static_cast<double>(bytes[2])});
}

void EffectColorInputRGBControl::changed(int row, double value) {
  System::ColorRGBA next = window.color;
  float* channels[3] = {&next.r, &next.g, &next.b};
  *channels[row] = static_cast<float>(std::trunc(value)) / 255.0f;
  window.setColor(next);
  window.applyColor();
}

}  // namespace Component
