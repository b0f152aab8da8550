/*
 * Shows a row of bars, one per zoom step, lit up to `level`, and turns a click, a drag or a wheel
 * turn into a zoom request through onZoom. procMove lays out the bars from the control's width,
 * pick maps an x position to a step, and request passes on only values that differ from `zoom`.
 * The control never sets `zoom` or `level` itself, so it only shows a new step once the owner has
 * written them back.
 */
#include "window/control/ZoomGaugeControl.h"

#include <algorithm>

#include "window/StyleBrushSet.h"
#include "window/ToolTips.h"
#include "window/WindowMouseService.h"
#include "window/control/PaintScope.h"

namespace Control {

ZoomGaugeControl::ZoomGaugeControl(Window::ControlArea& area, int x, int y, int w, int h)
    : WindowControlRenderTarget(area, x, y, w, h) {
  wheelEnabled = true;
  procMove();
}

ZoomGaugeControl::ZoomGaugeControl(Window::WindowControl& parent, int x, int y, int w, int h)
    : WindowControlRenderTarget(parent, x, y, w, h) {
  wheelEnabled = true;
  procMove();
}

// Splits the width into stepCount equal bars and centres them. For example, a 100-pixel width over
// 26 steps gives stepWidth 3 and margin (100 - 78) / 2 = 11. stepWidth is never below 1, so pick
// never divides by zero.
void ZoomGaugeControl::procMove() {
  const int w = visibleRect.width;
  stepCount = static_cast<int>(kZoomSteps.size()) - 1;
  stepWidth = w / stepCount;
  if (stepWidth < 2) stepWidth = 1;
  margin = (w - stepCount * stepWidth) / 2;
}

void ZoomGaugeControl::request(int value) {
  Edit::FrameZoom record;
  record.set(value);
  // Compares after set, so repeated picks of the current step during a drag do not call onZoom
  // again.
  if (record.value != zoom) onZoom(*this, record);
}

void ZoomGaugeControl::pick(int x) {
  // Bar i asks for step i + 1. With margin 11 and stepWidth 3, x = 20 gives 9 / 3 + 1 = 4.
  // Positions past the right end clamp to the last step.
  const int index = std::clamp((x - margin) / stepWidth + 1, 0, stepCount);
  request(kZoomSteps[static_cast<size_t>(index)]);
}

void ZoomGaugeControl::procLeftDown(int x, int) {
  // Marks the pressed element as captured; procMouseMove picks only while `captured` is set.
  if (Window::WindowMouse* pressed = mouseService.pressedElement()) pressed->captured = true;
  pick(x);
}

void ZoomGaugeControl::procMouseMove(int x, int) {
  if (captured) pick(x);
}

void ZoomGaugeControl::procWheel(int, int, int delta) {
  const auto found = std::find(kZoomSteps.begin(), kZoomSteps.end(), zoom);
  // A zoom that is not in the table counts as index -1, so either wheel direction clamps to the
  // first step.
  const int index = found == kZoomSteps.end() ? -1 : static_cast<int>(found - kZoomSteps.begin());
  const int next = std::clamp(index + (delta <= 0 ? -1 : 1), 0, stepCount);
  request(kZoomSteps[static_cast<size_t>(next)]);
}

void ZoomGaugeControl::procMouseHover() { Window::ToolTips::showAtCursor(L"レイヤー表示の拡大率を変更"); }

void ZoomGaugeControl::procPaint() {
  PaintScope scope(*this, *this);
  if (!scope) return;
  const int h = fullRect.height;
  fillRectangle(0, 0, fullRect.width, h, brushes.background.get());
  for (int i = 0; i < stepCount; ++i) {
    Platform::DrawBrush* brush = i < level ? (hovered ? brushes.zoomGaugeHover.get() : brushes.zoomGauge.get())
                                           : (hovered ? brushes.zoomGaugeOffHover.get() : brushes.zoomGaugeOff.get());
    // Each bar ends one pixel before the next one starts, leaving a gap. Bars below `level` use
    // the lit brushes, and the hover variants apply while the mouse is over the control.
    fillRectangle(margin + i * stepWidth, 2, margin + (i + 1) * stepWidth - 1, h - 2, brush);
  }
}

}  // namespace Control
