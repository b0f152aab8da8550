#include "effect/anchor/AnchorItem.h"

#include <algorithm>
#include <cmath>

namespace Anchor {
namespace {

float distance(const Point& a, const Point& b) { return std::hypot(a.x - b.x, a.y - b.y); }

float squaredDistance(const Point& a, float x, float y) {
  const float dx = a.x - x, dy = a.y - y;
  return dx * dx + dy * dy;
}

// The distance of p from the line through a and b (from a itself when they coincide).
float distanceFromLine(const Point& p, const Point& a, const Point& b) {
  const float ex = b.x - a.x, ey = b.y - a.y;
  const float length = std::hypot(ex, ey);
  if (length == 0.0f) return distance(p, a);
  return std::fabs((p.x - a.x) * ey - (p.y - a.y) * ex) / length;
}

}  // namespace

AnchorItem& AnchorItem::empty() {
  static AnchorItem item;
  return item;
}

void AnchorItem::setScreenTransform(float centreX, float centreY, float scaleX, float scaleY) {
  screenPoints.resize(points.size());
  Point sum;
  for (size_t i = 0; i < points.size(); ++i) {
    screenPoints[i] = {points[i].x * scaleX + centreX, points[i].y * scaleY + centreY};
    sum.x += screenPoints[i].x;
    sum.y += screenPoints[i].y;
  }
  if (!screenPoints.empty()) {
    const float n = static_cast<float>(screenPoints.size());
    centre = {sum.x / n, sum.y / n};
  }
  switch (kind) {
    case kPolygon:
      adjustPolygon();
      break;
    case kCornerSquare:
      adjustSquare();
      break;
    case kAxisHandle:
      adjustHandle();
      break;
    default:
      break;
  }
}

// An outline seen edge-on, or one that collapses onto its centre, is replaced by a box around its longest edge
// that stays at least 16 pixels thick, so it can still be clicked.
void AnchorItem::adjustPolygon() {
  const size_t n = screenPoints.size();
  if (n == 0) return;
  bool degenerate = false;
  for (size_t i = 0; i < n && !degenerate; ++i) {
    const Point& previous = screenPoints[(i + n - 1) % n];
    const Point& corner = screenPoints[i];
    degenerate = distance(corner, centre) < 1.0f || distanceFromLine(centre, previous, corner) < 8.0f;
  }
  if (degenerate) {
    size_t longest = 0;
    float longestLength = -1.0f;
    for (size_t i = 0; i < n; ++i) {
      const float length = distance(screenPoints[i], screenPoints[(i + 1) % n]);
      if (length > longestLength) {
        longestLength = length;
        longest = i;
      }
    }
    if (longestLength < 1.0f) {
      screenPoints = {{centre.x - 8, centre.y - 8}, {centre.x + 8, centre.y - 8},
                      {centre.x + 8, centre.y + 8}, {centre.x - 8, centre.y + 8}};
    } else {
      const Point& a = screenPoints[longest];
      const Point& b = screenPoints[(longest + 1) % n];
      const float ux = (b.x - a.x) / longestLength, uy = (b.y - a.y) / longestLength;
      // Coordinates along the edge (u) and across it (v).
      float minU = INFINITY, maxU = -INFINITY, minV = INFINITY, maxV = -INFINITY;
      for (const Point& p : screenPoints) {
        const float u = p.x * ux + p.y * uy;
        const float v = -p.x * uy + p.y * ux;
        minU = std::min(minU, u);
        maxU = std::max(maxU, u);
        minV = std::min(minV, v);
        maxV = std::max(maxV, v);
      }
      const auto widen = [](float& low, float& high) {
        const float shortfall = 16.0f - (high - low);
        if (shortfall > 0) {
          low -= shortfall * 0.5f;
          high += shortfall * 0.5f;
        }
      };
      widen(minU, maxU);
      widen(minV, maxV);
      const auto back = [ux, uy](float u, float v) { return Point{u * ux - v * uy, u * uy + v * ux}; };
      screenPoints = {back(minU, minV), back(maxU, minV), back(maxU, maxV), back(minU, maxV)};
    }
  }
  radius = 0.0f;
  for (const Point& p : screenPoints) radius = std::max(radius, distance(p, centre));
}

// The two neighbours of a small object's corner are pushed away to 16 pixels, each measured from the corner's
// first place.
void AnchorItem::adjustSquare() {
  if (screenPoints.size() < 3) return;
  const Point p = screenPoints[0];
  Point moved = p;
  for (int i = 1; i <= 2; ++i) {
    const float d = distance(p, screenPoints[i]);
    if (d < 16.0f && d > 0.0f) {
      const float shift = (16.0f - d) * 0.5f;
      moved.x += (p.x - screenPoints[i].x) / d * shift;
      moved.y += (p.y - screenPoints[i].y) / d * shift;
    }
  }
  screenPoints[0] = moved;
}

// The handle is shown with the length its 40 object units have on the screen divided by the pixels of one unit,
// and keeps in its third reference point the units per pixel along it for the drag.
void AnchorItem::adjustHandle() {
  if (screenPoints.size() < 3) return;
  const Point p0 = screenPoints[0];
  Point& p1 = screenPoints[1];
  const float unit = distance(p0, screenPoints[2]);
  if (unit > 0.0f) {
    p1 = {p0.x + (p1.x - p0.x) / unit, p0.y + (p1.y - p0.y) / unit};
  } else {
    p1 = p0;
  }
  const float d = distance(p0, p1);
  reference[2] = {d > 0.0f ? 40.0f / d : 0.0f, 0.0f, 0.0f, 0.0f};
}

bool AnchorItem::hitTest(float x, float y) const {
  switch (kind) {
    case kIcon:
      return screenPoints.size() >= 2 && screenPoints[0].x <= x && x <= screenPoints[1].x &&
             screenPoints[0].y <= y && y <= screenPoints[1].y;
    case kAxisHandle:
      return screenPoints.size() >= 2 && squaredDistance(screenPoints[1], x, y) <= 25.0f;
    case kCornerSquare:
      return !screenPoints.empty() && std::fabs(screenPoints[0].x - x) <= 6.0f &&
             std::fabs(screenPoints[0].y - y) <= 6.0f;
    case kFilterPoint:
      return !screenPoints.empty() && squaredDistance(screenPoints[0], x, y) <= 400.0f;
    case kSmallPoint:
      return !screenPoints.empty() && squaredDistance(screenPoints[0], x, y) <= 100.0f;
    case kObjectPoint:
      return !screenPoints.empty() && squaredDistance(screenPoints[0], x, y) <= 1296.0f;
    case kPolygon: {
      // Non-zero winding: upward edges crossing to the right count +1, downward edges -1.
      int winding = 0;
      const size_t n = screenPoints.size();
      for (size_t i = 0; i < n; ++i) {
        const Point& q = screenPoints[i];
        const Point& p = screenPoints[(i + 1) % n];
        if (q.y <= y && y < p.y) {
          if (q.x + (y - q.y) * (p.x - q.x) / (p.y - q.y) > x) ++winding;
        } else if (p.y <= y && y < q.y) {
          if (q.x + (y - q.y) * (p.x - q.x) / (p.y - q.y) > x) --winding;
        }
      }
      return winding != 0;
    }
    default:
      return false;
  }
}

bool AnchorItem::isSameAnchor(const AnchorItem& other) const {
  return object == other.object && effect == other.effect && pointIndex == other.pointIndex &&
         flags == other.flags;
}

bool AnchorItem::isWholeObjectAnchor(const Edit::Object* target, const Effect::EffectBase* publisher) const {
  return pointIndex == kAllPoints && object.get() == target && effect.get() == publisher;
}

}  // namespace Anchor
