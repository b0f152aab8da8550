/*
 * Adds toggling on top of ButtonControl: setOnCheck installs an onClick that flips checked and
 * then calls onCheck. procPaint draws the background, then the drawContent hook, then the frame.
 */
#include "window/control/CheckButtonControl.h"

#include <algorithm>

#include "window/StyleBrushSet.h"
#include "window/control/PaintScope.h"

namespace Control {

CheckButtonControl::CheckButtonControl(Window::ControlArea& area, int x, int y, int w, int h)
    : ButtonControl(area, x, y, w, h), idleBrush(brushes.grouping.get()) {}

CheckButtonControl::CheckButtonControl(Window::WindowControl& parent, int x, int y, int w, int h)
    : ButtonControl(parent, x, y, w, h), idleBrush(brushes.grouping.get()) {}

void CheckButtonControl::setOnCheck(std::function<void(CheckButtonControl&)> callback) {
  onCheck = std::move(callback);
  // The handler casts its argument back to CheckButtonControl and fires on the press, from
  // ButtonControl::procLeftDown.
  onClick = [](ButtonControl& button) {
    auto& self = static_cast<CheckButtonControl&>(button);
    self.checked = !self.checked;
    if (self.onCheck) self.onCheck(self);
  };
}

void CheckButtonControl::procPaint() {
  PaintScope scope(*this, *this);
  if (!scope) return;
  Platform::DrawBrush* background = nullptr;
  // The state brush shows while hovered or pressed, or while a framed button is checked; otherwise
  // backgroundProvider, if set, replaces idleBrush.
  if (hovered || captured || (framed && checked)) background = stateBrush();
  else background = backgroundProvider ? backgroundProvider() : idleBrush;
  fillRectangle(0, 0, fullRect.width, fullRect.height, background);
  drawContent();
  if (framed) drawFrame();
}

void CheckButtonControl::drawContent() {
  if (!checked) return;
  // The mark scales with the smaller side m: for a 20 x 30 control m is 20, so the strokes run (4,
  // 10)-(8, 15)-(16, 5) with width 2.2.
  const float m = static_cast<float>(std::min(fullRect.width, fullRect.height));
  strokeLine(0.2f * m, 0.5f * m, 0.4f * m, 0.75f * m, 0.11f * m, brushes.text.get());
  strokeLine(0.4f * m, 0.75f * m, 0.8f * m, 0.25f * m, 0.11f * m, brushes.text.get());
}

}  // namespace Control
