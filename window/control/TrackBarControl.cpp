/*
 * Implements a horizontal track bar with a draggable thumb and an optional highlighted range.
 * Positions are stored as float ratios of the limits; updateBar turns them into pixel offsets and
 * moves the thumb's own mouse element. Presses and drags only request positions through onSeek,
 * and the thumb moves only when the owner calls setPosition.
 */
#include "window/control/TrackBarControl.h"

#include <algorithm>
#include <cmath>

#include "platform/qt/DrawSurface.h"
#include "platform/qt/DrawTypes.h"
#include "platform/qt/PathGeometry.h"
#include "window/StyleBrushSet.h"
#include "window/WindowMouseService.h"
#include "window/control/PaintScope.h"

namespace Control {
namespace {

// Fills a rectangle with rounded corners; radii beyond half the size are cut to it.
void fillRoundedRectangle(Platform::DrawSurface& surface, Platform::DrawRect r, float radius,
                          Platform::DrawBrush& brush) {
  // Radii are capped at half the width and height: a radius of 10 on a 6-tall rectangle uses ry 3.
  const float rx = std::min(radius, (r.right - r.left) / 2.0f), ry = std::min(radius, (r.bottom - r.top) / 2.0f);
  std::shared_ptr<Platform::PathGeometry> path = Platform::PathGeometry::create();
  std::shared_ptr<Platform::GeometrySink> sink;
  // If the path or its sink cannot be opened or closed, nothing is filled.
  if (path->open(&sink) < 0) return;
  sink->beginFigure({r.left + rx, r.top}, true);
  sink->addLine({r.right - rx, r.top});
  sink->addArc({r.right, r.top + ry}, rx, ry, 0.0f, true, false);
  sink->addLine({r.right, r.bottom - ry});
  sink->addArc({r.right - rx, r.bottom}, rx, ry, 0.0f, true, false);
  sink->addLine({r.left + rx, r.bottom});
  sink->addArc({r.left, r.bottom - ry}, rx, ry, 0.0f, true, false);
  sink->addLine({r.left, r.top + ry});
  sink->addArc({r.left + rx, r.top}, rx, ry, 0.0f, true, false);
  sink->endFigure(true);
  if (sink->close() < 0) return;
  surface.fillGeometry(*path, brush);
}

}  // namespace

TrackBarControl::BarMouse::BarMouse(TrackBarControl& owner) : Window::WindowMouse(&area, 300), owner(owner) {
  clipRect = &owner.visibleRect;  // hit only where the bar is seen
}

void TrackBarControl::BarMouse::procLeftDown(int x, int y) {
  mouseService.startCapture(x, y, Window::WindowMouseService::Cursor::Arrow);
  // Later drags count from the position at the press.
  owner.dragStart = owner.position;
  owner.procPaint();
}

void TrackBarControl::BarMouse::procMouseDrag(int dx, int) { owner.drag(dx); }

void TrackBarControl::BarMouse::procCaptureRelease() { owner.procPaint(); }

TrackBarControl::TrackBarControl(Window::ControlArea& area, int x, int y, int w, int h)
    : WindowControlRenderTarget(area, x, y, w, h), thumb(*this) {
  updateBar();
}

TrackBarControl::TrackBarControl(Window::WindowControl& parent, int x, int y, int w, int h)
    : WindowControlRenderTarget(parent, x, y, w, h), thumb(*this) {
  updateBar();
}

// Removes the thumb's mouse element from the mouse service together with the control.
TrackBarControl::~TrackBarControl() { mouseService.unregisterMouse(&thumb); }

void TrackBarControl::setLimits(int low, int high) {
  minimum = low;
  maximum = high;
  // Clamps the current position again to the new limits.
  setPosition(position);
}

void TrackBarControl::setPosition(int p) {
  // If maximum is below minimum, the clamp collapses to minimum. The ratio divides by the number
  // of positions: limits 0..99 and position 50 give 0.5.
  position = std::clamp(p, minimum, std::max(minimum, maximum));
  positionRatio = static_cast<float>(position - minimum) / static_cast<float>(maximum - minimum + 1);
  updateBar();
}

void TrackBarControl::setRange(int start, int end) {
  rangeStart = std::clamp(start, minimum, std::max(minimum, maximum));
  // The end is kept at or after the start.
  rangeEnd = std::clamp(end, rangeStart, std::max(rangeStart, maximum));
  const float n = static_cast<float>(maximum - minimum + 1);
  rangeStartRatio = static_cast<float>(rangeStart - minimum) / n;
  rangeEndRatio = static_cast<float>(rangeEnd - minimum) / n;
  updateBar();
}

void TrackBarControl::updateBar() {
  const float w = static_cast<float>(visibleRect.width), h = static_cast<float>(visibleRect.height);
  // For a 200x16 bar: barInset 2, thumbInset max(3, 12 * 0.2) = 3, thumb width d 6 and track 194,
  // so at ratio 0.5 the thumb sits 97 pixels in.
  barInset = h * 0.125f;
  thumbInset = std::max(3.0f, (h - 2.0f * barInset) * 0.2f);
  const int d = static_cast<int>(std::lround(2.0f * thumbInset));
  trackLength = static_cast<int>(w) - d;
  const float track = w - static_cast<float>(d);
  thumbOffset = track * positionRatio;
  rangeStartX = track * rangeStartRatio + thumbInset;
  rangeEndX = track * rangeEndRatio + thumbInset;
  // The thumb's hit area uses full-rect coordinates and the visible height.
  thumb.area = {fullRect.left + static_cast<int>(std::lround(thumbOffset)), fullRect.top, d, visibleRect.height};
  thumb.visible = visible;
}

void TrackBarControl::requestSeek(int p) {
  p = std::clamp(p, minimum, std::max(minimum, maximum));
  // This only requests a position; the position changes when the owner calls setPosition.
  if (p != position) onSeek(*this, p);
}

void TrackBarControl::drag(int dx) {
  if (trackLength <= 0) return;
  // Truncates toward zero: with limits 0..100, a track of 194 and dx 97, 50 is added to dragStart.
  requestSeek(dragStart + static_cast<int>(static_cast<double>(maximum - minimum) * dx / trackLength));
}

void TrackBarControl::procLeftDown(int x, int y) {
  if (trackLength > 0) {
    // Converts the pointer x into full-rect coordinates.
    const float local = static_cast<float>(x + visibleRect.left - fullRect.left);
    // The position under the pointer, counted from the minimum.
    requestSeek(minimum + static_cast<int>(static_cast<double>(maximum - minimum) * (local - thumbInset) /
                                           trackLength));
  }
  if (mouseService.pressedElement() == this) {
    // The press goes on as a drag of the thumb, so the user can drag at once.
    mouseService.startCapture(x, y, Window::WindowMouseService::Cursor::Arrow);
    // Marking the thumb captured paints it in the pressed colour until procCaptureRelease clears
    // it.
    thumb.captured = true;
    dragStart = position;
    procPaint();
  }
}

void TrackBarControl::procMouseDrag(int dx, int) { drag(dx); }

void TrackBarControl::procCaptureRelease() {
  thumb.captured = false;
  procPaint();
}

void TrackBarControl::procPaint() {
  PaintScope scope(*this, *this);
  if (!scope) return;
  const int w = fullRect.width, h = fullRect.height;
  const float fw = static_cast<float>(w), fh = static_cast<float>(h);
  const float ox = static_cast<float>(origin.x), oy = static_cast<float>(origin.y);
  fillRectangle(0, 0, w, h, brushes.background.get());
  // The range band, its 1-pixel edge lines and, when barInset exceeds 1, the triangles at top and
  // bottom are drawn only for a non-empty range.
  if (rangeEnd != rangeStart) {
    target->fillRectangle({ox + rangeStartX, oy + 1.0f, ox + rangeEndX, oy + fh - 1.0f}, *brushes.trackBarRange.get());
    for (const float x : {rangeStartX, rangeEndX}) {
      target->fillRectangle({ox + x - 0.5f, oy, ox + x + 0.5f, oy + fh}, *brushes.buttonBodyDisable.get());
      if (barInset > 1.0f) {
        const float g = barInset;
        const Platform::DrawPoint top[3] = {{x - g, 0.0f}, {x + g, 0.0f}, {x, g}};
        const Platform::DrawPoint bottom[3] = {{x - g, fh}, {x + g, fh}, {x, fh - g}};
        fillPath(top, brushes.buttonBodyDisable.get());
        fillPath(bottom, brushes.buttonBodyDisable.get());
      }
    }
  }
  // The groove is thumbInset thick, centred vertically and inset by thumbInset at both ends.
  fillRoundedRectangle(
      *target, {ox + thumbInset, oy + (fh - thumbInset) / 2.0f, ox + fw - thumbInset, oy + (fh + thumbInset) / 2.0f},
      thumbInset, *brushes.buttonBodyDisable.get());
  // Brush priority: disabled first, then pressed, hovered, normal.
  Platform::DrawBrush* brush = !thumb.enabled  ? brushes.buttonBodyDisable.get()
                               : thumb.captured ? brushes.buttonBodyPress.get()
                               : thumb.hovered  ? brushes.buttonBodyHover.get()
                                                : brushes.buttonBody.get();
  // The thumb is 2 * thumbInset wide and reaches 1 pixel into each bar inset.
  target->fillRectangle(
      {ox + thumbOffset, oy + barInset - 1.0f, ox + thumbOffset + 2.0f * thumbInset, oy + fh - barInset + 1.0f}, *brush);
}

}  // namespace Control
