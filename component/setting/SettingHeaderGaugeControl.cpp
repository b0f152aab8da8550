/*
 * Draws the shown object's frame range as a bar with section-point markers and time texts, and
 * turns clicks, drags and hovers on it into cursor moves and tooltips. The range (startFrame,
 * frameCount) is stored apart from the object. Every handler recomputes the bar size with measure,
 * then builds a GaugeScale with scale before converting between x and frames. Cursor moves go
 * through seek, which clamps them to the object. procMove must run before painting so that the
 * margins match the current height.
 */
#include "component/setting/SettingHeaderGaugeControl.h"

#include <algorithm>
#include <cmath>

#include "component/setting/GaugeScale.h"
#include "component/setting/SectionState.h"
#include "component/setting/SettingComponent.h"
#include "edit/EditService.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "system/Format.h"
#include "system/TimeText.h"
#include "window/StyleBrushSet.h"
#include "window/ToolTips.h"
#include "window/WindowMouseService.h"
#include "window/control/ControlText.h"
#include "window/control/PaintScope.h"

namespace Control {
namespace {

using Cursor = Window::WindowMouseService::Cursor;

}  // namespace

SettingHeaderGaugeControl::SettingHeaderGaugeControl(Window::ControlArea& area, Component::SettingComponent& window,
                                                     int x, int y, int w, int h)
    : WindowControlRenderTarget(area, x, y, w, h), window(window) {}

SettingHeaderGaugeControl::~SettingHeaderGaugeControl() = default;

void SettingHeaderGaugeControl::setObject(const std::shared_ptr<Edit::Object>& object) {
  // A null object clears gaugeObject but leaves the previous range in place. The count is
  // inclusive: start 10 and end 19 give frameCount 10.
  gaugeObject = object;
  if (!object) return;
  startFrame = object->start;
  frameCount = object->end - object->start + 1;
}

std::wstring SettingHeaderGaugeControl::minuteText(double seconds) {
  const bool negative = seconds < 0.0;
  const double magnitude = std::fabs(seconds);
  // Far past any scene's length the text only has to stay a text.
  const int64_t hundredths = magnitude < 9.0e15 ? static_cast<int64_t>(magnitude * 100.0) : 0;
  return System::format(L"%s%02lld:%02d.%02d", negative ? L"-" : L"", static_cast<long long>(hundredths / 6000),
                        static_cast<int>(hundredths / 100 % 60), static_cast<int>(hundredths % 100));
}

double SettingHeaderGaugeControl::seconds(int64_t frames) const {
  const std::shared_ptr<Edit::Scene>& scene = window.editService().getCurrentScene();
  if (!scene || scene->videoRate <= 0) return 0.0;
  // With 30 frames per second (rate 30, scale 1), 90 frames give 3.0 s. Without a scene, or with a
  // rate of 0 or less, the result is 0.
  return static_cast<double>(frames) * scene->videoScale / scene->videoRate;
}

void SettingHeaderGaugeControl::measure() {
  const int32_t lineHeight = static_cast<int32_t>(std::ceil(fontResource->control.getHeight()));
  barWidth = std::max(0, fullRect.width - 2 * sideMargin);
  // The bar sits between the side margins; one text line is kept below it, under the top margin.
  // Both values floor at 0.
  barBottom = std::max(0, fullRect.height - topMargin - lineHeight);
}

Component::GaugeScale SettingHeaderGaugeControl::scale() const {
  Render::ObjectFrames frames = gaugeObject ? gaugeObject->frames() : Render::ObjectFrames{};
  // The object's frames are clipped to the stored range, so the scale still covers that range
  // after the object is dropped.
  frames.start = startFrame;
  frames.end = startFrame + frameCount - 1;
  return Component::GaugeScale(frames, barWidth, sideMargin);
}

void SettingHeaderGaugeControl::seek(int64_t frame) {
  // The last frame is computed in 64 bits so that startFrame + frameCount - 1 cannot overflow.
  // Start 10 with count 10 clamps to 10..19.
  const int64_t last = static_cast<int64_t>(startFrame) + frameCount - 1;
  window.editService().setCurrentFrame(static_cast<int32_t>(std::clamp<int64_t>(frame, startFrame, last)));
}

void SettingHeaderGaugeControl::procMouseMove(int x, int) {
  if (!gaugeObject) return;
  measure();
  const int32_t k = scale().hitTestPoint(gaugeX(x));
  // Repaints happen only when the hovered point changes. Tracking starts when the mouse enters a
  // point, and procMouseLeave then clears the highlight.
  if (k != hoveredPoint) {
    hoveredPoint = k;
    procPaint();
    if (k != -1) trackMouseEvent();
  }
  if (hoveredPoint != -1) mouseService.setCursor(Cursor::Hand);
}

void SettingHeaderGaugeControl::procMouseLeave() {
  if (hoveredPoint == -1) return;
  hoveredPoint = -1;
  procPaint();
}

void SettingHeaderGaugeControl::procLeftDown(int x, int y) {
  if (!gaugeObject) return;
  measure();
  // The press x is kept in gauge coordinates; a drag adds its dx to it.
  pressX_ = gaugeX(x);
  const Component::GaugeScale gauge = scale();
  if (hoveredPoint != -1) {
    mouseService.startCapture(x, y, Cursor::Hand);
    // Pressing on a point jumps exactly to that point's frame. Elsewhere, the x is converted to a
    // frame only when the scale can convert.
    seek(gauge.point(hoveredPoint));
    return;
  }
  mouseService.startCapture(x, y, Cursor::Arrow);
  if (gauge.canConvert()) seek(gauge.frameAt(pressX_));
}

void SettingHeaderGaugeControl::procMouseDrag(int dx, int) {
  if (!gaugeObject) return;
  // A drag always shows the arrow cursor, even when it started on a point.
  mouseService.setCursor(Cursor::Arrow);
  measure();
  const Component::GaugeScale gauge = scale();
  if (gauge.canConvert()) seek(gauge.frameAt(pressX_ + dx));
}

void SettingHeaderGaugeControl::procMouseHover() {
  if (!gaugeObject || hoveredPoint == -1) return;
  const int32_t point = scale().point(hoveredPoint);
  wchar_t absolute[System::kTimeTextSize];
  System::formatTimeCentisecond(absolute, seconds(point));
  const std::wstring text =
      System::format(L"%s ( %s )", absolute, minuteText(seconds(static_cast<int64_t>(point) - startFrame)).c_str());
  Window::ToolTips::showAtCursor(text.c_str());
}

void SettingHeaderGaugeControl::procMove() {
  const int32_t h = fullRect.height;
  // A height of 40 gives a markerHeight of 5 + 2 = 7, a sideMargin of 10 and a topMargin of 9 (40
  // / 4.5 is 8.89, rounded).
  markerHeight = static_cast<int32_t>(std::lround(h * 0.125)) + 2;
  sideMargin = static_cast<int32_t>(std::lround(h * 0.25));
  topMargin = static_cast<int32_t>(std::lround(h / 4.5));
}

void SettingHeaderGaugeControl::procPaint() {
  PaintScope scope(*this, *this);
  if (!scope) return;
  fillRectangle(0, 0, fullRect.width, fullRect.height, brushes.grouping.get());
  measure();
  const int32_t w = barWidth, b = barBottom, m1 = markerHeight;
  if (w < 1) return;
  // Positions from here on are the bar's: the origin moves by the margins.
  const Point saved = origin;
  // Each return after this point restores the origin first.
  origin = {origin.x + sideMargin, origin.y + topMargin};
  Platform::TextFormat* format = fontResource->control.get();
  const auto rightText = [&](const std::wstring& text, int32_t right, Platform::DrawBrush* brush) {
    const ControlText shown(*format, text);
    shown.draw(*this, right - shown.width, b - 1, brush);
    return shown.width;
  };
  const auto endLines = [&](Platform::DrawBrush* brush) {
    drawLine(0, 0, 0, b, brush, 1, nullptr);
    drawLine(w - 1, 0, w - 1, b, brush, 1, nullptr);
  };

  fillRectangle(0, 0, w, m1, brushes.background.get());
  fillGradientRectangle(0, m1, w, b, brushes.objectVideo.get());
  if (!gaugeObject) {
    endLines(brushes.border.get());
    rightText(L"--:--.-- / --:--.--", w - 1, brushes.textDisable.get());
    origin = saved;
    return;
  }

  const Component::GaugeScale gauge = scale();
  const int32_t points = gauge.pointCount();
  // shownPoint is clamped into the scale's points before it is used as an index.
  const int32_t shown = std::clamp(window.shownPoint, 0, points - 1);
  const bool sectionEnds = window.sectionViewMode == Component::SectionState::kSectionEnds;
  // In section-ends mode, the section from the shown point to the next point is filled as
  // selected.
  if (window.sectionCount > 1 && sectionEnds) {
    fillRectangle(gauge.pointX(shown), m1, gauge.pointX(std::min(shown + 1, points - 1)), b,
                  brushes.objectVideoSelect.get());
  }
  endLines(brushes.border.get());
  const auto marker = [&](int32_t x, Platform::DrawBrush* brush) {
    drawLine(x, m1, x, b, brush, 1, nullptr);
    // A filled circle of radius 2 on the pixel (x, m1 / 2 - 1): a ring of radius 1 and width 2. A line of no length
    // with round caps draws nothing here.
    drawEllipse(x + 0.5f, m1 / 2 - 0.5f, 1.0f, 1.0f, brush, 2.0f);
  };
  int32_t previous = 0;
  // Only interior points get markers; the two ends are drawn by endLines.
  for (int32_t k = 1; k < points - 1; ++k) {
    const int32_t x = gauge.pointX(k);
    if (x == previous) continue;  // points on one pixel draw one marker
    marker(x, brushes.border.get());
    previous = x;
  }
  if (hoveredPoint >= 0 && hoveredPoint < points) {
    const int32_t x = gauge.pointX(hoveredPoint);
    // A hovered end point gets a full-height line rather than a marker.
    if (hoveredPoint == 0 || hoveredPoint == points - 1) drawLine(x, 0, x, b, brushes.borderSelect.get(), 1, nullptr);
    else marker(x, brushes.borderSelect.get());
  }
  const auto triangle = [&](int32_t k) {
    const float x = static_cast<float>(gauge.pointX(k));
    // A downward triangle spanning x - m1 + 2 to x + m1 - 1, with its tip on the bar's top edge at
    // height m1.
    const Platform::DrawPoint corners[3] = {{x - m1 + 2.0f, 1.0f}, {x + m1 - 1.0f, 1.0f}, {x + 0.5f, 1.0f * m1}};
    fillPath(corners, k == hoveredPoint ? brushes.borderSelect.get() : brushes.objectSection.get());
  };
  triangle(shown);
  // In section-ends mode, the point that closes the shown section gets a triangle as well.
  if (sectionEnds && shown + 1 < points) triangle(shown + 1);

  const int32_t lengthWidth = rightText(L" " + minuteText(seconds(frameCount)), w - 1, brushes.text.get());
  // With frames 10..19, a cursor on 19 is inside (19 - 10 = 9 < 10) and a cursor on 20 is not.
  // Outside the object, the time is greyed and no cursor line is drawn.
  const bool inside = cursorFrame >= startFrame && cursorFrame - startFrame < frameCount;
  // The cursor time and " /" are right-aligned just left of the length text, for example "00:03.00
  // / 00:10.00".
  rightText(minuteText(seconds(static_cast<int64_t>(cursorFrame) - startFrame)) + L" /", w - 1 - lengthWidth,
            inside ? brushes.text.get() : brushes.textDisable.get());
  if (inside) {
    const int32_t x = gauge.px(cursorFrame);
    drawLine(x, 0, x, b, brushes.frameCursor.get(), 1, nullptr);
  }
  origin = saved;
}

}  // namespace Control
