/*
 * Paints the time ruler and passes its input on to a target control. Presses and wheel turns are
 * moved from the ruler's coordinates into the target's by the difference of their fullRect
 * origins, so the target sees the same screen point. A press also makes the target the mouse
 * service's pressed element, so the drag and release that follow reach the target. Painting builds
 * a TimelineView from the scene's display frame, layer and zoom, steps ticks across it at the
 * rulerTickStep spacing and then marks the cursor frame.
 */
#include "component/editor/TimeGaugeControl.h"

#include <cmath>

#include "component/editor/TimelineView.h"
#include "edit/Scene.h"
#include "media/resource/ResourceService.h"
#include "system/SettingService.h"
#include "window/StyleBrushSet.h"
#include "window/WindowMouseService.h"
#include "window/control/PaintScope.h"

namespace Control {

TimeGaugeControl::TimeGaugeControl(Window::WindowControl& parent, int x, int y, int w, int h)
    : WindowControlRenderTarget(parent, x, y, w, h) {
  rightButtonEnabled = true;
  wheelEnabled = true;
}

bool TimeGaugeControl::handOver() {
  // The hand-over happens only while the ruler itself holds the press.
  if (!target || mouseService.pressedElement() != this) return false;
  mouseService.handPressTo(target);
  return true;
}

void TimeGaugeControl::procLeftDown(int x, int y) {
  // With the ruler at top 0 and the target at top 24, a press 10 pixels down the ruler reaches the
  // target as y = -14, above the target's own area.
  if (handOver()) target->procLeftDown(x + fullRect.left - target->fullRect.left, y + fullRect.top - target->fullRect.top);
}

void TimeGaugeControl::procRightDown(int x, int y) {
  if (handOver()) target->procRightDown(x + fullRect.left - target->fullRect.left, y + fullRect.top - target->fullRect.top);
}

void TimeGaugeControl::procWheel(int x, int y, int delta) {
  // A wheel turn takes no press, so it is passed on whenever a target exists.
  if (target) target->procWheel(x + fullRect.left - target->fullRect.left, y + fullRect.top - target->fullRect.top, delta);
}

void TimeGaugeControl::procPaint() {
  const int w = fullRect.width, h = fullRect.height;
  if (w <= 0 || h <= 0) return;
  PaintScope scope(*this, *this);
  if (!scope) return;
  const Edit::Scene& scene = *editService().getCurrentScene();
  // Only the horizontal mapping is used here, so the layer height is a placeholder of 1.
  const Component::TimelineView view{scene.displayFrame, scene.displayLayer, scene.zoom.value, 1};
  fillRectangle(0, 0, w, h, brushes.background.get());
  Resource::TextFormat& format = *textFormats[Resource::ResourceService::kTimeGauge];
  const Setting::SettingService* settings = System::Service<Setting::SettingService>::get();
  const int64_t step = Component::rulerTickStep(settings ? settings->getDpiScale() : 1.0f, view.zoom);
  const int64_t major = step * 10;
  const int labelTop = static_cast<int>(std::lround(h * 0.5 - format.getHeight())) + 1;
  // The walk starts at the last major tick at or before the first visible frame, so that label is
  // drawn too: left 137 with major 100 starts at 100.
  int64_t frame = view.left - view.left % major;
  for (int64_t c = view.xOf(frame); c < w; frame += step, c = view.xOf(frame)) {
    const bool isMajor = frame % major == 0;
    if (isMajor) {
      const std::wstring label = Component::rulerLabel(frame, scene.videoRate, scene.videoScale);
      // A label starting left of 0 is still drawn so its tail shows; its box reaches to the right
      // edge.
      drawText(label.c_str(), format.get(), brushes.text.get(), static_cast<int>(c), labelTop, w - static_cast<int>(c), h - labelTop);
    }
    if (c >= 0) {
      const int x = static_cast<int>(c);
      // Major ticks run from half height, minor ones from three quarters, both down to the bottom.
      drawLine(x, isMajor ? static_cast<int>(h * 0.5) : static_cast<int>(h * 0.75), x, h, brushes.border.get(), 1, nullptr);
    }
  }
  // d and e bound the cursor frame's cell; a cell narrower than 2 pixels gets a line, a wider one
  // a filled band cut at w + 1.
  const int64_t d = view.xOf(scene.cursorFrame), e = view.xOf(static_cast<int64_t>(scene.cursorFrame) + 1);
  if (e >= 0 && d < w) {
    if (e - d < 2) {
      drawLine(static_cast<int>(d), 0, static_cast<int>(d), h, brushes.frameCursor.get(), 1, nullptr);
    } else {
      fillRectangle(static_cast<int>(d), 0, static_cast<int>(std::min<int64_t>(e, w + 1)), h, brushes.frameCursorWide.get());
    }
  }
}

}  // namespace Control
