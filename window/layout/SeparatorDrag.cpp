/*
 * Finds and drags the separator between docked windows. A press finds the two windows nearest the
 * pointer that share an edge, then walks both ways along that edge to collect every window
 * touching the same line; list_ holds them, each tagged with its edge on the line and the opposite
 * one. Dragging moves those edges together, limited so no window gets thinner than kMinimumSize
 * pixels, and between two windows of one area a drag past the far one swaps them instead.
 */
#include "window/layout/SeparatorDrag.h"

#include <algorithm>
#include <cmath>

#include "window/StyleMetrics.h"
#include "window/WindowClient.h"
#include "window/WindowMouseService.h"
#include "window/WindowService.h"
#include "window/layout/DockLayout.h"

namespace Window {
namespace {

// Opposite edges differ by 2, so (edge + 2) & 3 gives the opposite.
enum Edge { kLeft = 0, kTop = 1, kRight = 2, kBottom = 3 };

constexpr float kTolerance = 0.0001f;
constexpr int kFarAway = 65536;

bool near(float a, float b) { return std::fabs(a - b) <= kTolerance; }

int trunc(float extent, float fraction) { return static_cast<int>(extent * fraction); }

WindowMouseService::Cursor sizeCursor(uint8_t orientation) {
  return orientation == 1 ? WindowMouseService::Cursor::SizeNS : WindowMouseService::Cursor::SizeWE;
}

}  // namespace

// The client's pixel rectangle without the separator strip on its right and bottom; its left edge
// starts one pixel in.
SeparatorDrag::Span SeparatorDrag::spanOf(const WindowClient& c) const {
  const float w = static_cast<float>(service_.layoutWidth()), h = static_cast<float>(service_.layoutHeight());
  const int s = StyleMetrics::windowSeparatorSize;
  return {trunc(w, c.left) + 1, std::max(trunc(w, c.left), trunc(w, c.right) - s), trunc(h, c.top),
          std::max(trunc(h, c.top), trunc(h, c.bottom) - s)};
}

bool SeparatorDrag::contains(const WindowClient* client) const {
  return std::find(list_.begin(), list_.end(), client) != list_.end();
}

bool SeparatorDrag::findSeparator(int x, int y) {
  list_.clear();
  struct Candidate {
    WindowClient* client;
    int distance;
  };
  std::vector<Candidate> candidates;
  for (WindowClient* c : service_.clients()) {
    int distance = kFarAway;
    if (!c->isHidden()) {
      const Span span = spanOf(*c);
      // Pixels outside the span on the worse axis, 0 or less inside; hidden clients stay at
      // kFarAway so they never qualify.
      const int dx = std::max(span.x0 - x, x - span.x1 - 1);
      const int dy = std::max(span.y0 - y, y - span.y1);
      distance = std::max(dx, dy);
    }
    candidates.push_back({c, distance});
  }
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const Candidate& a, const Candidate& b) { return a.distance < b.distance; });
  const int s = StyleMetrics::windowSeparatorSize;
  // Both nearest windows must lie within one separator width of the point.
  if (candidates.size() < 2 || candidates[0].distance > s || candidates[1].distance > s) return false;
  WindowClient& n = *candidates[0].client;
  WindowClient& m = *candidates[1].client;
  // A shared right/left edge gives a vertical separator (orientation 0), a shared bottom/top edge
  // a horizontal one (1); list_ puts the window before the separator first.
  if (near(n.right, m.left)) {
    orientation_ = 0;
    position_ = n.right;
    list_ = {&n, &m};
  } else if (near(n.bottom, m.top)) {
    orientation_ = 1;
    position_ = n.bottom;
    list_ = {&n, &m};
  } else if (near(m.right, n.left)) {
    orientation_ = 0;
    position_ = m.right;
    list_ = {&m, &n};
  } else if (near(m.bottom, n.top)) {
    orientation_ = 1;
    position_ = m.bottom;
    list_ = {&m, &n};
  } else {
    return false;
  }
  return true;
}

// Finds the window whose edge on the separator side lies on the separator and whose facing edge
// meets end, so it continues the line.
WindowClient* SeparatorDrag::neighbour(const WindowClient& window, int separatorSide, int facing, float end) const {
  for (WindowClient* c : service_.clients()) {
    if (c == &window) continue;  // hidden windows count too
    if (near(c->edge(separatorSide), position_) && near(c->edge(facing), end)) return c;
  }
  return nullptr;
}

// One walk along the separator toward its start (left or top) or its end (right or bottom).
bool SeparatorDrag::walk(bool towardStart) {
  if (list_.size() < 2) return false;
  const bool horizontal = orientation_ == 1;  // the separator runs left to right
  const int beforeSide = horizontal ? kBottom : kRight;
  const int afterSide = horizontal ? kTop : kLeft;
  // The end compared along the walk, and the edge of a neighbour that faces it.
  const int endEdge = horizontal ? (towardStart ? kLeft : kRight) : (towardStart ? kTop : kBottom);
  // Example: walking toward the start of a vertical separator compares top edges, and the next
  // window must have its bottom there.
  const int facingEdge = (endEdge + 2) & 3;

  WindowClient* before = list_[0];
  WindowClient* after = list_[1];
  before->separatorEdge = beforeSide;
  before->oppositeEdge = (beforeSide + 2) & 3;
  after->separatorEdge = afterSide;
  after->oppositeEdge = (afterSide + 2) & 3;

  // A walk can only add windows; more steps than windows means the fractions go round in a circle.
  for (size_t steps = 0; steps <= service_.clients().size(); ++steps) {
    const float beforeEnd = before->edge(endEdge), afterEnd = after->edge(endEdge);
    WindowClient* beforeNext = neighbour(*before, beforeSide, facingEdge, beforeEnd);
    WindowClient* afterNext = neighbour(*after, afterSide, facingEdge, afterEnd);
    bool extendAfter;
    // Both sides end together: the walk stops when either side has no neighbour there or both
    // neighbours lie in other areas than the current windows; otherwise one side goes on.
    if (beforeEnd == afterEnd) {
      if (!beforeNext || !afterNext) return true;
      if (beforeNext->area != before->area && afterNext->area != after->area) return true;
      extendAfter = towardStart;
    } else {
      // The side that ends first in the walking direction lags behind.
      extendAfter = towardStart ? afterEnd > beforeEnd : afterEnd < beforeEnd;
    }
    WindowClient* next = extendAfter ? afterNext : beforeNext;
    // A missing or already collected neighbour makes the whole separator invalid.
    if (!next || contains(next)) return false;
    next->separatorEdge = extendAfter ? afterSide : beforeSide;
    next->oppositeEdge = (next->separatorEdge + 2) & 3;
    list_.push_back(next);
    (extendAfter ? after : before) = next;
  }
  return false;
}

bool SeparatorDrag::extendSeparator() {
  // Both walks start from the two windows found; each appends the neighbours it passes.
  if (walk(true) && walk(false)) return true;
  // Either walk failing drops the whole list.
  list_.clear();
  return false;
}

void SeparatorDrag::relayout() { service_.relayout(); }

void SeparatorDrag::dragSeparator(int dx, int dy) {
  if (list_.size() < 2) return;
  const bool horizontal = orientation_ == 1;
  const float extent = static_cast<float>(horizontal ? service_.layoutHeight() : service_.layoutWidth());
  if (extent <= 0) return;
  // The pointer offset as a fraction of the layout's width or height; m is kMinimumSize pixels the
  // same way. position_ is not changed by a drag, so each offset applies from where the separator
  // was found.
  const float c = static_cast<float>(horizontal ? dy : dx) / extent;
  const float m = static_cast<float>(kMinimumSize) / extent;
  float d = position_ + c;
  const bool backward = c < 0;
  WindowMouseService& mouse = service_.mouseService;

  WindowClient* before = list_[0];
  WindowClient* after = list_[1];
  // Between two windows of one area, crossing the far window's opposite edge swaps the windows;
  // coming within m of it only shows the swap cursor.
  if (list_.size() == 2 && before->area == after->area) {
    bool allowed, passed;
    if (backward) {
      const float v = before->edge(before->oppositeEdge);
      allowed = d >= v + m;
      passed = v > d;
    } else {
      const float v = after->edge(after->oppositeEdge);
      allowed = d <= v - m;
      passed = d > v;
    }
    if (!allowed) {
      mouse.setCursor(horizontal ? WindowMouseService::Cursor::SwapVertical
                                 : WindowMouseService::Cursor::SwapHorizontal);
      if (passed) swapAcrossSeparator(backward);
      return;
    }
    mouse.setCursor(sizeCursor(orientation_));
  }

  float g = 0;
  // d is clamped so each window on the shrinking side keeps at least m. Example: position 0.5,
  // offset -0.05, m 0.02 and an opposite edge at 0.44 give d = 0.46 and g = -0.04.
  if (backward) {
    for (WindowClient* w : list_) {
      const float opposite = w->edge(w->oppositeEdge);
      if (opposite < position_) d = std::max(d, opposite + m);
    }
    // A clamp that would move the separator the other way gives g = 0 and no change.
    g = d - position_ <= 0 ? d - position_ : 0;
  } else {
    for (WindowClient* w : list_) {
      const float opposite = w->edge(w->oppositeEdge);
      if (opposite > position_) d = std::min(d, opposite - m);
    }
    g = d - position_ >= 0 ? d - position_ : 0;
  }
  if (g == 0) return;
  for (WindowClient* w : list_) w->edge(w->separatorEdge) = position_ + g;
  relayout();
}

// list_[1] travels: backward it exchanges rectangles with list_[0], forward with the window after
// it in move order. Separator edges first go back to position_, undoing the drag so far.
void SeparatorDrag::swapAcrossSeparator(bool backward) {
  if (list_.size() < 2) return;
  WindowClient* travelling = list_[1];
  const std::vector<WindowClient*> order = DockLayout::getAreaClientsInOrder(service_.clients(), travelling->area);
  const auto found = std::find(order.begin(), order.end(), travelling);
  if (found == order.end()) return;
  const size_t i = static_cast<size_t>(found - order.begin());
  if (!backward && i + 1 >= order.size()) return;

  for (WindowClient* w : list_) w->edge(w->separatorEdge) = position_;
  if (!backward) list_[0] = order[i + 1];
  WindowClient* first = list_[0];
  WindowClient* second = list_[1];
  std::swap(first->left, second->left);
  std::swap(first->top, second->top);
  std::swap(first->right, second->right);
  std::swap(first->bottom, second->bottom);

  // A point on the separator now in front of the travelling window: backward at its own first row or column,
  // forward just after the window it passed.
  const bool horizontal = orientation_ == 1;
  const Span span = spanOf(backward ? *travelling : *first);
  int x, y;
  if (horizontal) {
    x = (span.x0 + span.x1 + 1) / 2;
    y = backward ? span.y0 : span.y1;
  } else {
    y = (span.y0 + span.y1) / 2;
    x = backward ? span.x0 : span.x1 + 1;
  }

  WindowMouseService& mouse = service_.mouseService;
  // The drag goes on only when the point again hits a two-window separator within one area; then
  // the drag origin moves there, otherwise capture ends and list_ is cleared.
  const bool again = findSeparator(x, y) && extendSeparator() && list_.size() == 2 && list_[0]->area == list_[1]->area;
  if (!again) {
    list_.clear();
    mouse.cancelCapture();
  } else if (mouse.dragging()) {
    mouse.moveDragOrigin(x, y);
  }
  relayout();
}

void SeparatorDrag::procMouseMove(int x, int y) {
  if (findSeparator(x, y)) service_.mouseService.setCursor(sizeCursor(orientation_));
}

void SeparatorDrag::procLeftDown(int x, int y) {
  // Capture starts only when the whole separator was collected.
  if (!findSeparator(x, y) || !extendSeparator()) {
    list_.clear();
    return;
  }
  service_.mouseService.startCapture(x, y, sizeCursor(orientation_));
  service_.repaintSeparators();
}

void SeparatorDrag::procMouseDrag(int dx, int dy) {
  if (!list_.empty()) dragSeparator(dx, dy);
}

void SeparatorDrag::procCaptureRelease() {
  list_.clear();
  service_.repaintSeparators();
}

}  // namespace Window
