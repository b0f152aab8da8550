/*
 * Implements the curve editor's maths. It converts between an item's value list and anchors, maps
 * the unit square to plot pixels, hit-tests and drags anchors and handles under their limits, and
 * adds and deletes anchors. It also evaluates the curve by solving each segment's Bezier parameter
 * for x, samples it for drawing, and converts between frames and plot positions. The pixel
 * functions depend on setControlSize: with no plot size, drag does nothing and samples returns no
 * points.
 */
#include "component/setting/time/TimeControlCurve.h"

#include <algorithm>
#include <cmath>

#include "system/Curve.h"

namespace Component {
namespace {

// The highest x a new anchor starts from, which keeps it below the last anchor at 1.
constexpr double kLastFreeX = 0.9999999;
constexpr double kTolerance = 1e-6;
constexpr int32_t kHitRadius = 12;

// An anchor on the diagonal whose handles also lie on it: straight(0) and straight(1) draw y = x,
// and makeValues encodes that pair as no values because dx == dy.
TimeControlCurve::ControlAnchor straight(double at) { return {at, at, 0.25, 0.25}; }

// Cubic Bezier in Bernstein form: t = 0 gives p0 and t = 1 gives p3.
double bezier(double p0, double p1, double p2, double p3, double t) {
  const double u = 1.0 - t;
  return u * u * u * p0 + 3.0 * u * u * t * p1 + 3.0 * u * t * t * p2 + t * t * t * p3;
}

// An inner anchor's handle offset along one axis: cut only when both ends would leave [0, 1], and then to the
// larger room.
double fitHandle(double at, double offset) {
  // Example: at 0.9, offset 0.3 gives out 0.1 and in 0.3; the larger in is kept, so the front
  // handle may still reach 1.2.
  const double out = std::clamp(at + offset, 0.0, 1.0) - at;
  const double in = at - std::clamp(at - offset, 0.0, 1.0);
  return std::fabs(in) < std::fabs(out) ? out : in;
}

}  // namespace

void TimeControlCurve::buildAnchors(const std::vector<double>& values) {
  anchors.clear();
  const size_t n = values.size();
  const bool finite = std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
  if (n < 4 || n % 4 != 0 || !finite) {
    anchors = {straight(0.0), straight(1.0)};
  } else if (n == 4) {
    // Four values hold only the two handle offsets; the ends are fixed at the corners.
    anchors = {{0.0, 0.0, values[0], values[1]}, {1.0, 1.0, values[2], values[3]}};
  } else {
    for (size_t i = 0; i < n; i += 4) anchors.push_back({values[i], values[i + 1], values[i + 2], values[i + 3]});
  }
}

std::vector<double> TimeControlCurve::makeValues() const {
  if (anchors.size() < 2) return {};
  if (anchors.size() == 2) {
    const ControlAnchor& first = anchors[0];
    const ControlAnchor& last = anchors[1];
    // Exact comparison, so the short forms are used only for anchors sitting exactly on the
    // corners; e.g. {0,0,0.5,0},{1,1,0.5,0} encodes as {0.5, 0, 0.5, 0}.
    if (first.x == 0.0 && first.y == 0.0 && last.x == 1.0 && last.y == 1.0) {
      if (first.dx == first.dy && last.dx == last.dy) return {};
      return {first.dx, first.dy, last.dx, last.dy};
    }
  }
  std::vector<double> values;
  values.reserve(anchors.size() * 4);
  // Four per anchor in order, which buildAnchors reads back unchanged through its 4n branch.
  for (const ControlAnchor& a : anchors) values.insert(values.end(), {a.x, a.y, a.dx, a.dy});
  return values;
}

void TimeControlCurve::setControlSize(int32_t width, int32_t height) {
  // E.g. a 200 by 150 control gives a 180 by 130 plot; a control under 20 pixels gives a
  // non-positive size, which drag and samples refuse.
  plotWidth = width - 2 * kMargin;
  plotHeight = height - 2 * kMargin;
}

TimeControlCurve::PixelPoint TimeControlCurve::toPixel(double x, double y) const {
  // y is flipped so that 1 is at the top: in a 180 by 130 plot, (0.5, 0.25) maps to (100, 107.5).
  return {static_cast<float>(plotWidth * x + kMargin), static_cast<float>((1.0 - y) * plotHeight + kMargin)};
}

TimeControlCurve::PixelPoint TimeControlCurve::toPixelOffset(double dx, double dy) const {
  return {static_cast<float>(plotWidth * dx), static_cast<float>(-plotHeight * dy)};
}

TimeControlCurve::Hover TimeControlCurve::hitTest(int32_t mx, int32_t my) const {
  Hover hover;
  const int32_t n = static_cast<int32_t>(anchors.size());
  if (n < 2) return hover;
  // best holds the truncated distance of the current hit, so a later candidate wins only when it
  // lies below that whole number of pixels.
  int32_t best = kHitRadius;
  const float fx = static_cast<float>(mx), fy = static_cast<float>(my);
  const auto test = [&](float x, float y, int32_t kind, int32_t index) {
    // A handle far outside the plot (a stored curve may hold any finite offset) lies at an infinite or
    // unrepresentable distance: it is compared before the truncation to int, which it would not survive.
    const float distance = std::sqrt((x - fx) * (x - fx) + (y - fy) * (y - fy));
    // Also rejects NaN distances.
    if (!(distance < static_cast<float>(best))) return;
    best = static_cast<int32_t>(distance);
    hover = {kind, index};
  };
  for (int32_t i = 0; i < n; ++i) {
    const ControlAnchor& a = anchors[i];
    const PixelPoint p = toPixel(a.x, a.y);
    const PixelPoint v = toPixelOffset(a.dx, a.dy);
    // The last anchor has no front handle and the first has no back handle.
    if (i < n - 1) test(p.x + v.x, p.y + v.y, kFrontHandle, i);
    if (i > 0) test(p.x - v.x, p.y - v.y, kBackHandle, i);
    test(p.x, p.y, i == 0 || i == n - 1 ? kEndAnchor : kInnerAnchor, i);
  }
  return hover;
}

void TimeControlCurve::drag(const Hover& what, const ControlAnchor& saved, int32_t a, int32_t b, bool shift) {
  const int32_t n = static_cast<int32_t>(anchors.size());
  const int32_t i = what.index;
  // A zero plot size would divide by zero below.
  if (n < 2 || i < 0 || i >= n || plotWidth <= 0 || plotHeight <= 0) return;
  const double w = plotWidth, h = plotHeight;
  ControlAnchor& p = anchors[i];
  switch (what.kind) {
    case kFrontHandle:
    case kBackHandle: {
      const double sign = what.kind == kFrontHandle ? 1.0 : -1.0;
      // Pixels become unit offsets, e.g. 18 pixels right in a 180-wide plot adds 0.1; for the back
      // handle the sign flips, because moving the point x - dx right shrinks dx.
      p.dx = saved.dx + sign * a / w;
      p.dy = saved.dy - sign * b / h;
      if (shift) {
        // Compared in pixels, so the handle snaps to the axis it visibly leans toward, and the
        // other component is zeroed.
        if (std::fabs(static_cast<float>(h * p.dy)) > std::fabs(static_cast<float>(w * p.dx))) {
          p.dx = 0.0;
        } else {
          p.dy = 0.0;
        }
      }
      break;
    }
    case kInnerAnchor:
      if (shift) {
        // The smaller pointer offset is dropped before it is applied.
        if (std::abs(a) < std::abs(b)) {
          a = 0;
        } else {
          b = 0;
        }
      }
      p.x = saved.x + a / w;
      p.y = saved.y - b / h;
      break;
    case kEndAnchor:
      // End anchors only move vertically; their x is reset just below.
      p.y = saved.y - b / h;
      break;
    default:
      return;
  }
  if (i == 0) {
    p.x = 0.0;
  } else if (i == n - 1) {
    p.x = 1.0;
  } else {
    double low = anchors[i - 1].x + kMinimumGap, high = anchors[i + 1].x - kMinimumGap;
    // Neighbours closer than twice the minimum gap leave no valid range; the anchor goes to the
    // midpoint.
    if (low > high) low = high = (low + high) / 2.0;
    p.x = std::clamp(p.x, low, high);
  }
  p.y = std::clamp(p.y, 0.0, 1.0);
  // dx is never negative, so the front handle points right and the back handle points left.
  p.dx = std::max(p.dx, 0.0);
  if (i == 0) {
    p.dx = std::clamp(p.dx, 0.0, 1.0);
    // Only the first anchor's front end (x + dx, y + dy) is kept in the square: y 0.8 with dy 0.5
    // gives dy 0.2.
    p.dy = std::clamp(p.y + p.dy, 0.0, 1.0) - p.y;
  } else if (i == n - 1) {
    p.dx = std::clamp(p.dx, 0.0, 1.0);
    // For the last anchor only the back end (x - dx, y - dy) is drawn, so that end is the one kept
    // in the square.
    p.dy = p.y - std::clamp(p.y - p.dy, 0.0, 1.0);
  } else {
    p.dx = fitHandle(p.x, p.dx);
    p.dy = fitHandle(p.y, p.dy);
  }
}

int32_t TimeControlCurve::addAnchor(double x, double y) {
  const double clamped = std::clamp(x, kMinimumGap, kLastFreeX);
  const auto taken = [this](double at) {
    return std::any_of(anchors.begin(), anchors.end(), [at](const ControlAnchor& a) { return a.x == at; });
  };
  // Steps away from the anchors on that x, to the right first, then to the left; failing both, stays.
  double c = clamped;
  const auto search = [&](double step) {
    c = clamped;
    while (taken(c)) {
      c += step;
      // Leaving the open interval (0, 1) ends that direction's search as a failure.
      if (!(c > 0.0 && c < 1.0)) return false;
    }
    return true;
  };
  if (!search(kMinimumGap) && !search(-kMinimumGap)) c = clamped;
  // dx is 1 / (count + 3), e.g. 0.2 when two anchors exist; dy 0 makes the handle horizontal.
  const ControlAnchor added{c, std::clamp(y, 0.0, 1.0), 1.0 / (static_cast<double>(anchors.size()) + 3.0), 0.0};
  anchors.push_back(added);
  std::stable_sort(anchors.begin(), anchors.end(), [](const ControlAnchor& l, const ControlAnchor& r) { return l.x < r.x; });
  // The anchor was appended, and stable_sort keeps it after existing anchors with the same x, so
  // the search from the back finds it. With anchors at 0 and 1, adding at 0.4 returns 1.
  const auto found = std::find(anchors.rbegin(), anchors.rend(), added);
  return static_cast<int32_t>(anchors.rend() - found) - 1;
}

bool TimeControlCurve::deleteAnchor(int32_t index) {
  // Refuses the ends and any index out of range.
  if (index <= 0 || index >= static_cast<int32_t>(anchors.size()) - 1) return false;
  anchors.erase(anchors.begin() + index);
  return true;
}

double TimeControlCurve::valueAt(double x) const {
  const size_t n = anchors.size();
  if (n < 2) return x;
  size_t i = 0;
  while (i < n - 2 && x > anchors[i + 1].x) ++i;
  const ControlAnchor& a = anchors[i];
  const ControlAnchor& b = anchors[i + 1];
  // The segment's four x control coordinates give the parameter at which x is reached, within
  // kTolerance.
  const double t = System::getBezierRate(a.x, a.x + a.dx, b.x - b.dx, b.x, x, kTolerance);
  return bezier(a.y, a.y + a.dy, b.y - b.dy, b.y, t);
}

std::vector<TimeControlCurve::PixelPoint> TimeControlCurve::samples() const {
  std::vector<PixelPoint> points;
  if (anchors.size() < 2 || plotWidth <= 0) return points;
  // E.g. a 180-pixel plot gives k = 60 and 61 points, at x = 0, 1/60, and so on up to 1.
  const int32_t k = std::max(plotWidth / 3, 1);
  points.reserve(static_cast<size_t>(k) + 1);
  for (int32_t j = 0; j <= k; ++j) {
    const double x = static_cast<double>(j) / k;
    points.push_back(toPixel(x, valueAt(x)));
  }
  return points;
}

int32_t TimeControlCurve::frameAt(int32_t start, int32_t end, int32_t width, int32_t mx) {
  const int64_t span = static_cast<int64_t>(end) - start;
  // The product is taken in 64 bits. Example: start 100, end 160, width 180 and mx 100 give 60 ×
  // 90 / 180 = 30, so frame 130.
  const float offset = static_cast<float>(span * (mx - kMargin)) / static_cast<float>(std::max(width, 1));
  const int64_t frame = static_cast<int64_t>(start) + std::lroundf(offset);
  // A point left or right of the plot gives the first or last frame; a reversed range gives start.
  return static_cast<int32_t>(std::clamp<int64_t>(frame, start, std::max(start, end)));
}

float TimeControlCurve::frameFraction(int32_t start, int32_t end, int32_t frame) {
  if (frame < start || frame > end) return -1.0f;
  // A one-frame object divides by 1 and returns 0; start 100, end 160 and frame 130 give 0.5.
  return static_cast<float>(frame - start) / static_cast<float>(std::max(end - start, 1));
}

}  // namespace Component
