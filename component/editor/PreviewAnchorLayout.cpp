/*
 * Places an anchor list on screen for one frame and answers the preview pane's hit questions about
 * it. layout must run first: it fills the hit list with pointers into the list's items, and
 * findSame, findCamera, ctrlTarget and menuObject then scan that hit list in list order. The
 * lookups only compare fields and never change an item, while constrain edits a drag offset in
 * place.
 */
#include "component/editor/PreviewAnchorLayout.h"

#include <algorithm>
#include <cstdlib>

namespace Component {

using Item = PreviewAnchorLayout::Item;

void PreviewAnchorLayout::layout(Anchor::AnchorList& list, const DisplayRect& rect, float paneWidth,
                                 std::vector<Item*>& hitList, std::vector<Anchor::SnapPoint>& snapPoints) {
  const float cx = (rect.left + rect.right) * 0.5f, cy = (rect.top + rect.bottom) * 0.5f;
  // Half sizes are taken from at least one pixel, so a zero-width rectangle still gives a scale of
  // 0.5 instead of 0. The y scale is passed negated because anchor y runs upwards and screen y
  // downwards.
  const float hx = std::max(1.0f, rect.right - rect.left) * 0.5f, hy = std::max(1.0f, rect.bottom - rect.top) * 0.5f;
  hitList.clear();
  snapPoints.clear();
  // The boxes stack from the top of the picture, or of the pane when the picture starts above it, at whichever of
  // the picture's and the pane's right edges lies further left.
  const float boxRight = std::min(paneWidth, rect.right), boxTop = std::max(rect.top, 0.0f);
  float stacked = 0.0f;
  for (Item& item : list.items) {
    if ((item.flags & Item::kFixedOnScreen) == 0) {
      item.setScreenTransform(cx, cy, hx, -hy);
    } else {
      // An item with fewer than two points gets zero size, so it sits at boxRight and does not
      // push later boxes down. Example: a pane 800 wide, a picture right edge of 1000 and a top of
      // -50 give a corner at (800, 0); a 120 by 40 box then covers (680, 0) to (800, 40), and the
      // next box starts at y 40.
      const float width = item.points.size() >= 2 ? item.points[1].x : 0.0f;
      const float height = item.points.size() >= 2 ? item.points[1].y : 0.0f;
      const Anchor::Point a{boxRight - width, boxTop + stacked}, b{boxRight, boxTop + stacked + height};
      item.screenPoints = {a, b};
      item.centre = {(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f};
      stacked += height;
    }
    if (item.effect) hitList.push_back(&item);
    if ((item.flags & Item::kEdgePointsUsed) != 0) {
      for (const Anchor::Point& p : item.edgePoints) snapPoints.push_back({p, item.object});
    }
  }
  // The frame's corners are always offered for snapping, after the items' edge points, and they
  // carry no object.
  snapPoints.push_back({{1.0f, 1.0f}, nullptr});
  snapPoints.push_back({{-1.0f, -1.0f}, nullptr});
}

Item* PreviewAnchorLayout::findSame(const std::vector<Item*>& hitList, const std::shared_ptr<Effect::EffectBase>& effect,
                                    int32_t pointIndex, uint32_t flags) {
  for (Item* item : hitList) {
    // The first match in list order wins. The effect is compared by pointer identity, so an equal
    // but distinct effect does not match.
    if (item->effect == effect && item->pointIndex == pointIndex && item->flags == flags) return item;
  }
  return nullptr;
}

Item* PreviewAnchorLayout::findCamera(const std::vector<Item*>& hitList) {
  for (Item* item : hitList) {
    if (item->isCameraAnchor()) return item;
  }
  return nullptr;
}

namespace {

Item* mainAnchorOf(const std::vector<Item*>& hitList, const Item& point) {
  for (Item* item : hitList) {
    if (item->isWholeObjectAnchor(point.object.get(), point.effect.get())) return item;
  }
  return nullptr;
}

}  // namespace

Item* PreviewAnchorLayout::ctrlTarget(const std::vector<Item*>& hitList, Item* pressed) {
  // Null and main anchors come back as given. Identifiers above kLastPointIndex are the special
  // anchors, which take no Ctrl action.
  if (!pressed || pressed->pointIndex == Item::kAllPoints) return pressed;
  if (pressed->pointIndex > kLastPointIndex) return nullptr;
  return mainAnchorOf(hitList, *pressed);
}

std::shared_ptr<Edit::Object> PreviewAnchorLayout::menuObject(const std::vector<Item*>& hitList, const Item* hit,
                                                              bool ctrl) {
  if (!hit || ctrl) return {};
  if (hit->pointIndex == Item::kAllPoints) return hit->object;
  if (hit->pointIndex > kLastPointIndex) return {};
  const Item* main = mainAnchorOf(hitList, *hit);
  return main ? main->object : nullptr;
}

void PreviewAnchorLayout::constrain(int32_t& dx, int32_t& dy, bool shift, uint32_t flags) {
  if (!shift || (flags & Item::kCameraAnchor) != 0) return;
  // Widening to 64 bits keeps abs defined for the lowest int32 value. On a tie dy is zeroed.
  // Example: (5, -7) becomes (0, -7).
  if (std::abs(int64_t(dx)) < std::abs(int64_t(dy))) {
    dx = 0;
  } else {
    dy = 0;
  }
}

}  // namespace Component
