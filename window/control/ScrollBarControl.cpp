/*
 * Implements the scroll bar. build picks the orientation and arrow glyphs and makes the repeating
 * arrows step by wheelStep. procMove splits the bar into two arrows and a track. setViewRange
 * turns the view into thumb ratios, and layoutThumb turns those ratios into track pixels for
 * painting and hit testing. Arrows, thumb drag, track clicks and the wheel all go through
 * requestScroll, which only calls onScroll; the bar moves when the owner answers with
 * setViewRange.
 */
#include "window/control/ScrollBarControl.h"

#include <algorithm>
#include <cmath>

#include "window/StyleBrushSet.h"
#include "window/WindowMouseService.h"
#include "window/control/PaintScope.h"

namespace Control {

ScrollBarControl::BarMouse::BarMouse(ScrollBarControl& owner) : Window::WindowMouse(&area, 300), owner(owner) {
  clipRect = &owner.visibleRect;  // hit only where the bar is seen
}

void ScrollBarControl::BarMouse::procLeftDown(int x, int y) {
  mouseService.startCapture(x, y, Window::WindowMouseService::Cursor::Arrow);
  // The drag is measured from the view start at the press.
  owner.dragStart = owner.viewStart;
  owner.procPaint();
}

void ScrollBarControl::BarMouse::procMouseDrag(int dx, int dy) {
  // A track of no length would divide by zero.
  if (owner.trackLength <= 0) return;
  const double d = owner.vertical ? dy : dx;
  // The drag distance is scaled by range units per track pixel: a range of 1000 over a 100-pixel
  // track moves 10 units per pixel.
  owner.requestScroll(owner.dragStart + static_cast<int64_t>(owner.rangeWidth() * d / owner.trackLength));
}

ScrollBarControl::ScrollBarControl(Window::ControlArea& area, int x, int y, int width)
    : WindowControlRenderTarget(area, x, y, width, 0),
      backgroundBrush(brushes.background.get()),
      buttonArea(depth, &visibleRect, &fullRect),
      thumb(*this) {
  build(width, 0);
}

ScrollBarControl::ScrollBarControl(Window::WindowControl& parent, int x, int y, int w, int h)
    : WindowControlRenderTarget(parent, x, y, w, h),
      backgroundBrush(brushes.background.get()),
      buttonArea(depth, &visibleRect, &fullRect),
      thumb(*this) {
  build(w, h);
}

ScrollBarControl::~ScrollBarControl() {
  // The thumb leaves the mouse service before the bar it belongs to.
  mouseService.unregisterMouse(&thumb);
}

void ScrollBarControl::build(int w, int h) {
  const IconShape* back = nullptr;
  const IconShape* forward = nullptr;
  if (h < 1) {
    vertical = true;
    back = &IconTriangleUpShape;
    forward = &IconTriangleDownShape;
  } else if (w < 1) {
    vertical = false;
    back = &IconTriangleLeftShape;
    forward = &IconPlayShape;
  } else {
    vertical = w < h;
  }
  backButton = back ? std::make_unique<RepeatClickButtonControl>(buttonArea, *back)
                    : std::make_unique<RepeatClickButtonControl>(buttonArea);
  forwardButton = forward ? std::make_unique<RepeatClickButtonControl>(buttonArea, *forward)
                          : std::make_unique<RepeatClickButtonControl>(buttonArea);
  // The start is widened to 64 bits before the step, so stepping past either int end clamps in
  // requestScroll.
  backButton->onClick = [this](ButtonControl&) { requestScroll(int64_t{viewStart} - wheelStep); };
  forwardButton->onClick = [this](ButtonControl&) { requestScroll(int64_t{viewStart} + wheelStep); };
  wheelEnabled = true;
  // Lays out the arrows and the thumb for the new orientation.
  procMove();
}

// The ranges may span the whole int range (a timeline reaching the last frame): lengths and sums are taken in
// 64 bits, where they cannot overflow.
double ScrollBarControl::rangeWidth() const { return static_cast<double>(int64_t{maximum} - minimum); }

void ScrollBarControl::setViewRange(int start, int end) {
  // The maximum is taken as at least the minimum, so an inverted range collapses to its minimum.
  viewStart = std::clamp(start, minimum, std::max(minimum, maximum));
  viewEnd = std::clamp(end, viewStart, std::max(viewStart, maximum));
  // Both ends are included, hence the + 1: range 0..99 with view 0..9 gives ratios 0 and 10/100 =
  // 0.1.
  const double n = rangeWidth() + 1.0;
  thumbStartRatio = static_cast<float>(static_cast<double>(int64_t{viewStart} - minimum) / n);
  thumbEndRatio = static_cast<float>(static_cast<double>(int64_t{viewEnd} - minimum + 1) / n);
  layoutThumb();
}

void ScrollBarControl::requestScroll(int64_t start) {
  // The last start that keeps the whole view in the range; never below the minimum, as the view lies in it.
  const int64_t last = int64_t{maximum} - (int64_t{viewEnd} - viewStart);
  // Example: maximum 100, view 20..29 gives last 91, so a request for 95 becomes 91.
  const int64_t s = start > last ? last : std::max<int64_t>(start, minimum);
  // The default onScroll does nothing, so an unwired bar never moves.
  if (s != viewStart) onScroll(*this, static_cast<int>(s));
}

void ScrollBarControl::scrollToRatio(float ratio) {
  const int64_t length = int64_t{viewEnd} - viewStart, range = int64_t{maximum} - minimum;
  // Nothing to scroll when the view covers the whole range.
  if (length >= range) return;
  // Example: range 0..99, view length 9, ratio 0.5 gives 50 - 4.5 = 45.5, rounded to 46, then
  // clamped to 0..90.
  int64_t s = minimum + std::llround(static_cast<double>(range + 1) * ratio - static_cast<double>(length) * 0.5);
  s = std::clamp<int64_t>(s, minimum, maximum - length);
  // The view is set directly, without onScroll.
  setViewRange(static_cast<int>(s), static_cast<int>(s + length));
}

void ScrollBarControl::layoutThumb() {
  thumb.visible = visible;
  // The thumb extends 3 pixels past its ratio at each end, so even a tiny view stays large enough
  // to grab.
  thumbEnd = static_cast<float>(trackLength) * thumbEndRatio + 3.0f;
  thumbStart = static_cast<float>(trackLength) * thumbStartRatio - 3.0f;
  // Track positions are offset by the back arrow, and the thumb's hit area is kept in window
  // coordinates.
  const int offset = arrowLength + static_cast<int>(std::lround(thumbStart));
  const int length = static_cast<int>(std::lround(thumbEnd - thumbStart)) + 1;
  if (vertical) thumb.area = {fullRect.left, fullRect.top + offset, visibleRect.width, length};
  else thumb.area = {fullRect.left + offset, fullRect.top, length, visibleRect.height};
}

void ScrollBarControl::procMove() {
  const int w = visibleRect.width, h = visibleRect.height;
  if (vertical) {
    // Example: width 16, height 200 gives arrows of min(16, 97) = 16 and a track of 168;
    // half-heights under 3 give no arrows and the whole bar as track.
    arrowLength = h / 2 < 3 ? 0 : std::min(w, h / 2 - 3);
    trackLength = std::max(0, h - 2 * arrowLength);
    backButton->specX = 0, backButton->specY = 0, backButton->specW = 0, backButton->specH = arrowLength;
    forwardButton->specX = 0, forwardButton->specY = h - arrowLength, forwardButton->specW = 0,
    forwardButton->specH = arrowLength;
  } else {
    arrowLength = w / 2 < 3 ? 0 : std::min(h, w / 2 - 3);
    trackLength = std::max(0, w - 2 * arrowLength);
    backButton->specX = 0, backButton->specY = 0, backButton->specW = arrowLength, backButton->specH = 0;
    forwardButton->specX = w - arrowLength, forwardButton->specY = 0, forwardButton->specW = arrowLength,
    forwardButton->specH = 0;
  }
  // Arrows of no length are hidden, so the stretching layout values never make them cover the bar.
  backButton->visible = forwardButton->visible = arrowLength > 0;
  layoutThumb();
  buttonArea.updateLayout();
}

void ScrollBarControl::procLeftDown(int x, int y) {
  // The press position is measured from the bar's full top or left edge, not its visible part.
  const int p = vertical ? y + visibleRect.top - fullRect.top : x + visibleRect.left - fullRect.left;
  // A click before the thumb's middle pages back by one view length; otherwise it pages forward so
  // the view starts at the old end.
  if (static_cast<float>(p - arrowLength) < (thumbStart + thumbEnd) / 2.0f) {
    requestScroll(int64_t{viewStart} - (int64_t{viewEnd} - viewStart));
  } else {
    requestScroll(viewEnd);
  }
}

void ScrollBarControl::procWheel(int, int, int delta) {
  // A delta of zero or below scrolls forward.
  requestScroll(delta <= 0 ? int64_t{viewStart} + wheelStep : int64_t{viewStart} - wheelStep);
}

void ScrollBarControl::procPaint() {
  PaintScope scope(*this, *this);
  if (!scope) return;
  const int w = fullRect.width, h = fullRect.height;
  fillRectangle(0, 0, w, h, backgroundBrush);
  if (backButton->visible) backButton->procPaint();
  if (forwardButton->visible) forwardButton->procPaint();
  // Disabled takes precedence over pressed, and pressed over hovered.
  Platform::DrawBrush* brush = !thumb.enabled  ? brushes.buttonBodyDisable.get()
                               : thumb.captured ? brushes.buttonBodyPress.get()
                               : thumb.hovered  ? brushes.buttonBodyHover.get()
                                                : brushes.buttonBody.get();
  if (vertical) {
    // The clip keeps the thumb's 3-pixel overhang from painting over the arrows.
    DrawScope track(*this, fullRect.left, fullRect.top + arrowLength, fullRect.left + w,
                    fullRect.top + arrowLength + trackLength, true);
    origin = {fullRect.left, fullRect.top + arrowLength};
    // A margin of a fifth of the bar's thickness, at least half a pixel, is left on each side of
    // the thumb.
    const float g = std::max(0.2f * static_cast<float>(w), 0.5f);
    const float ox = static_cast<float>(origin.x), oy = static_cast<float>(origin.y);
    // The target is drawn on in floating point, so the origin is added by hand.
    target->fillRectangle({ox + g, oy + thumbStart, ox + static_cast<float>(w) - g, oy + thumbEnd}, *brush);
  } else {
    DrawScope track(*this, fullRect.left + arrowLength, fullRect.top, fullRect.left + arrowLength + trackLength,
                    fullRect.top + h, true);
    origin = {fullRect.left + arrowLength, fullRect.top};
    const float g = std::max(0.2f * static_cast<float>(h), 0.5f);
    const float ox = static_cast<float>(origin.x), oy = static_cast<float>(origin.y);
    target->fillRectangle({ox + thumbStart, oy + g, ox + thumbEnd, oy + static_cast<float>(h) - g}, *brush);
  }
}

}  // namespace Control
