/*
 * Chooses the anchor under the mouse and draws a frame's anchor list through an AnchorPainter.
 * findAnchor ranks every item that is hit and can be hit by kind, distance and focus. drawAnchors
 * skips hidden items, orders the rest by kind, gets each brush from styleOf and hands it to
 * drawItem, then draws the current item again with a hover, select or axis brush. Most shapes are
 * drawn twice, first with the wider "AnchorEdge" brush and then with their own, so each gets a
 * rim.
 */
#include "effect/anchor/AnchorControl.h"

#include <algorithm>

namespace Anchor {
namespace {

using Brush = AnchorPainter::Brush;

// A brush is either a named style with no colour or an explicit colour with no name.
Brush style(const char* name) { return Brush{name, {}}; }
Brush colored(const std::array<float, 4>& color) { return Brush{nullptr, color}; }

const Brush kEdge = style("AnchorEdge");

Point shifted(Point p, Point origin) { return {p.x + origin.x, p.y + origin.y}; }

// Smaller ranks for nearer centres and smaller items: 3 pixels off with radius 10 gives 9 + 20 =
// 29.
float rankDistance(const AnchorItem& item, float x, float y) {
  const float dx = item.centre.x - x, dy = item.centre.y - y;
  return dx * dx + dy * dy + 2.0f * item.radius;
}

// With several axis flags set, X wins over Y and Y over Z; with none, null is returned for the
// caller to replace.
const char* handleStyle(uint32_t flags, bool hover) {
  if (flags & AnchorItem::kHandleX) return hover ? "HandleXHover" : "HandleX";
  if (flags & AnchorItem::kHandleY) return hover ? "HandleYHover" : "HandleY";
  if (flags & AnchorItem::kHandleZ) return hover ? "HandleZHover" : "HandleZ";
  return nullptr;
}

// False when no selection predicate is set, so an empty std::function is never called.
bool isSelectedWhole(const AnchorItem& item, const AnchorControl::DrawState& state) {
  return item.pointIndex == AnchorItem::kAllPoints && state.isSelected && state.isSelected(item.object.get());
}

}  // namespace

const AnchorItem* AnchorControl::findAnchor(const AnchorList& list, float x, float y, const Edit::Object* focused) {
  const AnchorItem* best = nullptr;
  // True when a should replace b; kind is compared first, so a lower kind wins even when it is
  // farther away.
  const auto better = [&](const AnchorItem& a, const AnchorItem& b) {
    if (a.kind != b.kind) return a.kind < b.kind;
    const float da = rankDistance(a, x, y), db = rankDistance(b, x, y);
    if (da != db) return da < db;
    const bool fa = focused != nullptr && a.object.get() == focused;
    const bool fb = focused != nullptr && b.object.get() == focused;
    // Only an item of the focused object wins at this step; a null focus never decides.
    if (fa != fb) return fa;
    return a.pointIndex < b.pointIndex;
  };
  for (const AnchorItem& item : list.items) {
    if (!item.isHitAndTestable(x, y)) continue;
    // A later item replaces the best only when strictly better, so on a full tie the earlier item
    // in the list stays.
    if (best == nullptr || better(item, *best)) best = &item;
  }
  return best;
}

const char* AnchorControl::styleOf(const AnchorItem& item, const DrawState& state) {
  // Only real point indices of outlines and object points, not kAllPoints or kClippingButton, get
  // the in and out brushes.
  if ((item.kind == AnchorItem::kObjectPoint || item.kind == AnchorItem::kPolygon) && item.pointIndex >= 0 &&
      item.pointIndex < AnchorItem::kAllPoints) {
    if (item.pointIndex == state.currentPoint) return "AnchorIn";
    // In the two-point display the following point is marked too: currentPoint 1 makes point 2
    // "AnchorOut".
    if (state.displayMode == 2 && item.pointIndex == state.currentPoint + 1) return "AnchorOut";
    return "Anchor";
  }
  if (item.kind == AnchorItem::kAxisHandle) {
    const char* name = handleStyle(item.flags, false);
    return name != nullptr ? name : "Anchor";
  }
  return "Anchor";
}

void AnchorControl::drawItem(AnchorPainter& painter, const AnchorItem& item, const Brush& brush, float width,
                             bool dashed, bool current, Point origin) {
  const auto& s = item.screenPoints;
  const auto at = [&](size_t i) { return shifted(s[i], origin); };
  switch (item.kind) {
    case AnchorItem::kIcon:
      if (s.size() < 2) return;
      // The current icon is shown as an outlined rectangle over its bounds instead of its bitmap.
      if (current) {
        painter.drawRectangle(at(0), at(1), kEdge, 2.8f, false);
        painter.drawRectangle(at(0), at(1), brush, 2.2f, false);
      } else {
        painter.drawBitmap(item, at(0), at(1), 1.0f);
      }
      return;
    case AnchorItem::kMarker: {
      if (s.empty()) return;
      const Point p = at(0);
      // The crosshair and circle are drawn twice, edge brush then own brush, with the edge 0.6
      // wider.
      for (const auto& [b, w] : {std::pair{kEdge, 2.8f}, std::pair{brush, 2.2f}}) {
        painter.drawLine({p.x - 8, p.y}, {p.x + 8, p.y}, b, w, false);
        painter.drawLine({p.x, p.y - 8}, {p.x, p.y + 8}, b, w, false);
        painter.drawCircle(p, 4.0f, b, w, false);
      }
      return;
    }
    case AnchorItem::kColorMarker:
      if (s.empty()) return;
      painter.drawCircle(at(0), 4.0f, kEdge, 2.8f, false);
      // The item's own colour replaces the brush passed in.
      painter.drawCircle(at(0), 4.0f, colored(item.color), 2.2f, false);
      return;
    case AnchorItem::kAxisHandle:
      if (s.size() < 2) return;
      painter.drawLine(at(0), at(1), kEdge, 2.8f, false);
      painter.fillCircle(at(1), 5.3f, kEdge);
      painter.drawLine(at(0), at(1), brush, 2.2f, false);
      painter.fillCircle(at(1), 5.0f, brush);
      return;
    case AnchorItem::kCornerSquare: {
      if (s.empty()) return;
      const Point p = at(0);
      const Point a{p.x - 6, p.y - 6}, b{p.x + 6, p.y + 6};
      // The current corner square is filled with the brush instead of outlined.
      if (current) {
        painter.fillRectangle(a, b, brush);
      } else {
        painter.drawRectangle(a, b, kEdge, width + 0.6f, false);
        painter.drawRectangle(a, b, brush, width, false);
      }
      return;
    }
    case AnchorItem::kFilterPoint:
    case AnchorItem::kSmallPoint:
    case AnchorItem::kObjectPoint: {
      if (s.empty()) return;
      // These radii equal the hit areas of hitTest (400, 100 and 1296 squared pixels), so the
      // drawn circle is the clickable one.
      const float radius = item.kind == AnchorItem::kFilterPoint ? 20.0f
                           : item.kind == AnchorItem::kSmallPoint ? 10.0f
                                                                  : 36.0f;
      painter.drawCircle(at(0), radius, kEdge, width + 0.6f, false);
      painter.drawCircle(at(0), radius, brush, width, dashed);
      return;
    }
    case AnchorItem::kPolygon: {
      std::vector<Point> outline;
      for (size_t i = 0; i < s.size(); ++i) outline.push_back(at(i));
      painter.drawPolygon(outline.data(), outline.size(), kEdge, width + 0.6f, false);
      painter.drawPolygon(outline.data(), outline.size(), brush, width, dashed);
      return;
    }
    case AnchorItem::kColorPath:
      for (size_t i = 1; i < s.size(); ++i) {
        painter.drawLine(at(i - 1), at(i), kEdge, width + 0.6f, false);
        painter.drawLine(at(i - 1), at(i), colored(item.color), width, dashed);
      }
      return;
    case AnchorItem::kPath:
      for (size_t i = 1; i < s.size(); ++i) {
        painter.drawLine(at(i - 1), at(i), kEdge, 2.8f, false);
        // Plain paths ignore the given brush and width and always use "AnchorLine".
        painter.drawLine(at(i - 1), at(i), style("AnchorLine"), 2.2f, false);
      }
      return;
    case AnchorItem::kDot:
      if (s.empty()) return;
      painter.fillCircle(at(0), 3.3f, kEdge);
      painter.fillCircle(at(0), 3.0f, brush);
      return;
    // kNone, kCamera and any other kind draw nothing.
    default:
      return;
  }
}

void AnchorControl::drawAnchors(AnchorPainter& painter, const AnchorList& list, const DrawState& state) {
  // These pointers into list.items stay valid only while the list is unchanged during the call.
  std::vector<const AnchorItem*> order;
  for (const AnchorItem& item : list.items) {
    if ((item.flags & AnchorItem::kHidden) == 0) order.push_back(&item);
  }
  // A stable sort keeps list order within a kind, so later items of a kind paint over earlier
  // ones, and higher kinds come on top.
  std::stable_sort(order.begin(), order.end(),
                   [](const AnchorItem* a, const AnchorItem* b) { return a->kind < b->kind; });
  const AnchorItem* current = state.current;
  for (const AnchorItem* item : order) {
    // Selection is checked before kNotDrawn, so a selected whole-object anchor is drawn with the
    // select brush even when marked not drawn.
    if ((item->flags & AnchorItem::kSelection) != 0 && isSelectedWhole(*item, state)) {
      drawItem(painter, *item, style("AnchorSelect"), 2.2f, false, false, state.origin);
      continue;
    }
    if ((item->flags & AnchorItem::kNotDrawn) != 0) continue;
    // While an item is current, items of other owners are skipped unless they are fixed on screen.
    if (state.hideOthersWhileHovering && current != nullptr && item->owner != current->owner &&
        (item->flags & AnchorItem::kFixedOnScreen) == 0) {
      continue;
    }
    // Point anchors are dashed and whole-object anchors solid.
    drawItem(painter, *item, style(styleOf(*item, state)), 1.2f, item->pointIndex != AnchorItem::kAllPoints, false,
             state.origin);
  }
  // The current item is drawn last even when kNotDrawn or skipped by owner, so it stays visible;
  // only kHidden suppresses it.
  if (current != nullptr && (current->flags & AnchorItem::kHidden) == 0) {
    const char* name = current->kind == AnchorItem::kAxisHandle ? handleStyle(current->flags, true) : nullptr;
    // Items that are not axis handles, or handles without an axis flag, take the select or hover
    // brush.
    if (name == nullptr) name = isSelectedWhole(*current, state) ? "AnchorSelect" : "AnchorHover";
    drawItem(painter, *current, style(name), 2.2f, false, true, state.origin);
  }
}

}  // namespace Anchor
