/*
 * Connects the ring geometry to the mouse and to the colour window. procMove recomputes the
 * geometry, and hover tracking picks the zone under the pointer. A left press captures the mouse,
 * opens an edit and feeds each drag position through apply into window.setHSV until endDrag closes
 * the edit. procPaint draws the cached picture, a hover outline and the two markers.
 */
#include "component/setting/color/EffectColorCircleControl.h"

#include <memory>

#include "component/setting/color/EffectColorSettingComponent.h"
#include "platform/qt/DrawBitmap.h"
#include "window/StyleBrushSet.h"
#include "window/WindowMouseService.h"
#include "window/control/PaintScope.h"

namespace Component {

EffectColorCircleControl::EffectColorCircleControl(Window::ControlArea& area, EffectColorSettingComponent& window)
    : WindowControlRenderTarget(area, 0, 0, 1, 1), window(window) {}

void EffectColorCircleControl::procMove() {
  geometry.setSize(fullRect.width, fullRect.height);
  updatePicture();
}

void EffectColorCircleControl::updatePicture() {
  const auto d = static_cast<uint32_t>(geometry.diameter);
  if (d == 0) return;
  // Redrawn only when the size or the window's hue differs; invalidatePicture's -1 forces a redraw
  // for any hue in 0..1.
  if (picture_.width == d && static_cast<uint32_t>(picture_.height) == d && pictureHue_ == window.hsv.h) return;
  pictureHue_ = window.hsv.h;
  geometry.drawPicture(picture_, window.hsv.h, static_cast<float>(window.circleAngle));
}

void EffectColorCircleControl::procMouseMove(int x, int y) {
  const int zone = geometry.hitTest(x, y);
  // Repaints only when the zone changes, not on every move.
  if (zone == hoverZone) return;
  hoverZone = zone;
  procPaint();
}

void EffectColorCircleControl::procMouseLeave() {
  hoverZone = ColorCircle::kNone;
  procPaint();
}

void EffectColorCircleControl::procLeftDown(int x, int y) {
  // A press away from both zones, or one during a drag, is ignored; the zone chosen here holds for
  // the whole drag.
  if (hoverZone == ColorCircle::kNone || dragZone != ColorCircle::kNone) return;
  dragZone = hoverZone;
  // The press point is kept because drag events report offsets from it.
  pressX_ = x;
  pressY_ = y;
  mouseService.startCapture(x, y, Window::WindowMouseService::Cursor::Pick);
  // The edit opens before the first apply, so the initial change belongs to the undo step.
  window.beginEdit();
  apply(x, y);
}

void EffectColorCircleControl::procMouseDrag(int dx, int dy) {
  if (dragZone != ColorCircle::kNone) apply(pressX_ + dx, pressY_ + dy);
}

void EffectColorCircleControl::procLeftUp(int, int) { endDrag(); }

void EffectColorCircleControl::procCaptureRelease() { endDrag(); }

void EffectColorCircleControl::endDrag() {
  // Left up, capture release and capture cancel all land here; this guard makes the repeats
  // harmless.
  if (dragZone == ColorCircle::kNone) return;
  dragZone = ColorCircle::kNone;
  if (window.target) window.endEdit();
  // Rechecks the zone at the last pointer position, converted to control coordinates, so the hover
  // outline matches where the drag ended.
  procMouseMove(mouseService.lastMoveX() - fullRect.left, mouseService.lastMoveY() - fullRect.top);
}

void EffectColorCircleControl::apply(int x, int y) {
  System::ColorHSV next = window.hsv;
  if (dragZone == ColorCircle::kRing) {
    const std::optional<float> hue = geometry.hueAt(x, y, static_cast<float>(window.circleAngle));
    // The exact centre has no hue, so the colour is left as it is; beyond the ring the hue still
    // follows the angle.
    if (!hue) return;
    next.h = *hue;
  } else {
    geometry.saturationValueAt(x, y, next.s, next.v);
  }
  window.setHSV(next);
}

void EffectColorCircleControl::procPaint() {
  Control::PaintScope scope(*this, *this);
  if (!scope) return;
  fillRectangle(0, 0, fullRect.width, fullRect.height, brushes.grouping.get());
  const int d = geometry.diameter;
  if (d == 0) return;
  updatePicture();
  std::shared_ptr<Platform::DrawBitmap> bitmap;
  // A bitmap is built from the cached pixels on every paint; if that fails, the picture is skipped
  // but the markers are still drawn.
  Platform::DrawBitmap::createFromRgbaPixels(d, d, picture_.row(0), static_cast<int>(picture_.pitch), &bitmap);
  if (bitmap) drawBitmap(bitmap.get(), geometry.offsetX, geometry.offsetY, geometry.offsetX + d, geometry.offsetY + d, 1.0f);

  const ColorCircle::Point c = geometry.centre();
  const float n = static_cast<float>(geometry.squareSide);
  if (hoverZone == ColorCircle::kRing) {
    drawEllipse(c.x, c.y, d * 0.5f, d * 0.5f, brushes.anchorHover.get(), 1.5f);
    const float inner = static_cast<float>(d - 2 * geometry.ringWidth) * 0.5f;
    drawEllipse(c.x, c.y, inner, inner, brushes.anchorHover.get(), 1.5f);
  } else if (hoverZone == ColorCircle::kSquare) {
    // Half a side plus half a pixel, so the outline runs around the square's pixels.
    const float half = n * 0.5f + 0.5f;
    const Platform::DrawPoint square[4] = {
        {c.x - half, c.y - half}, {c.x + half, c.y - half}, {c.x + half, c.y + half}, {c.x - half, c.y + half}};
    drawPath(square, 4, brushes.anchorHover.get(), 1.2f, nullptr);
  }
  const auto corners = geometry.hueMarker(window.hsv.h, static_cast<float>(window.circleAngle));
  const Platform::DrawPoint marker[4] = {{corners[0].x, corners[0].y}, {corners[1].x, corners[1].y},
                                         {corners[2].x, corners[2].y}, {corners[3].x, corners[3].y}};
  drawPath(marker, 4, brushes.anchor.get(), 2.0f, nullptr);
  const ColorCircle::Point sv = geometry.valueMarker(window.hsv.s, window.hsv.v);
  // A thick edge ring first and a thinner anchor ring on top, giving an outlined dot.
  drawEllipse(sv.x, sv.y, 3.5f, 3.5f, brushes.anchorEdge.get(), 4.0f);
  drawEllipse(sv.x, sv.y, 3.5f, 3.5f, brushes.anchor.get(), 2.0f);
}

}  // namespace Component
