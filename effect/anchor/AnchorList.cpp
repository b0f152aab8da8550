/*
 * Builds the anchor items of one frame from homogeneous points that are either already projected
 * or projected here. Each builder drops points that fail isVisible, turns the survivors into
 * device coordinates with deviceOf, fills one AnchorItem and hands it to append. append pushes the
 * item onto items and returns a reference to it. Builders that reject their input return
 * AnchorItem::empty() or simply return. A returned reference stays valid only until the next
 * append, because push_back may reallocate items.
 */
#include "effect/anchor/AnchorList.h"

namespace Anchor {
namespace {

// Callers run isVisible first, and that test rejects w == 0: 0 / z - 1 is -1, or NaN when z is
// also 0, and both compare false. So the division here never divides by zero for a point that
// passed.
Point deviceOf(const System::Vector4& p) { return {p.x / p.w, p.y / p.w}; }

// This is an exact float comparison, so two points a hair apart still count as different.
bool differs(const Point& a, const Point& b) { return a.x != b.x || a.y != b.y; }

}  // namespace

// Example: w = 2, z = 1 gives 2 - 1 = 1 > 0, which is visible; w = 1, z = 2 gives -0.5, which is
// hidden.
bool AnchorList::isVisible(const System::Vector4& p) { return p.w / p.z - 1.0f > 0.0f; }

// Every builder funnels through here, so items keeps publication order.
AnchorItem& AnchorList::append(AnchorItem&& item) {
  items.push_back(std::move(item));
  return items.back();
}

// There is no visibility test and no projection: the item always gets the fixed local square (0,
// 0) to (32, 32). owner is the raw pointer of effect, so a null effect gives a null owner.
AnchorItem& AnchorList::addRect(const ObjectPtr& object, const EffectPtr& effect, int32_t pointIndex,
                                std::shared_ptr<Platform::DrawBitmap> bitmap) {
  AnchorItem item;
  item.kind = AnchorItem::kIcon;
  item.object = object;
  item.effect = effect;
  item.owner = effect.get();
  item.pointIndex = pointIndex;
  item.flags = AnchorItem::kIconFlags;
  item.bitmap = std::move(bitmap);
  item.points = {{0, 0}, {32, 32}};
  return append(std::move(item));
}

// The point is already projected. A hidden point adds nothing and reports nothing.
void AnchorList::addMarker(const void* owner, const System::Vector4& projected, const std::optional<Color>& color) {
  if (!isVisible(projected)) return;
  AnchorItem item;
  item.kind = color ? AnchorItem::kColorMarker : AnchorItem::kMarker;
  if (color) item.color = *color;
  item.owner = owner;
  item.points = {deviceOf(projected)};
  append(std::move(item));
}

AnchorItem& AnchorList::addAxisHandle(const System::Vector4& start, const System::Vector4& end,
                                      const ObjectPtr& object, const EffectPtr& effect, int32_t pointIndex,
                                      const System::Matrix4& matrix, const System::Vector4& objectPoint,
                                      uint32_t flags) {
  // Both ends must pass. A handle whose end is behind the camera is dropped rather than clipped.
  if (!isVisible(start) || !isVisible(end)) return AnchorItem::empty();
  const Point a = deviceOf(start), b = deviceOf(end);
  if (!differs(a, b)) return AnchorItem::empty();
  AnchorItem item;
  item.kind = AnchorItem::kAxisHandle;
  item.object = object;
  item.effect = effect;
  item.owner = effect.get();
  item.pointIndex = pointIndex;
  item.flags = flags;
  // The third point is (start.x + 1) / w, start.y / w. With start = (2, 0, z, 4) it is (0.75, 0),
  // which is 0.25 to the right of a = (0.5, 0).
  item.points = {a, b, {start.x / start.w + 1.0f / start.w, start.y / start.w}};
  item.matrix = matrix;
  // w is forced to 1 so the reference is a plain position whatever the caller's w. The same point
  // fills the first two reference slots.
  const System::Vector4 point{objectPoint.x, objectPoint.y, objectPoint.z, 1.0f};
  item.reference[0] = point;
  item.reference[1] = point;
  return append(std::move(item));
}

AnchorItem& AnchorList::addSquare(const System::Vector4& corner, const System::Vector4& neighbour1,
                                  const System::Vector4& neighbour2, const ObjectPtr& object,
                                  const EffectPtr& effect, int32_t pointIndex,
                                  const std::array<System::Vector4, 5>& reference, const System::Matrix4& matrix,
                                  uint32_t flags) {
  if (!isVisible(corner) || !isVisible(neighbour1) || !isVisible(neighbour2)) return AnchorItem::empty();
  const Point c = deviceOf(corner), n1 = deviceOf(neighbour1), n2 = deviceOf(neighbour2);
  // Only the corner is compared with each neighbour, so the two neighbours may land on the same
  // screen spot.
  if (!differs(c, n1) || !differs(c, n2)) return AnchorItem::empty();
  AnchorItem item;
  item.kind = AnchorItem::kCornerSquare;
  item.object = object;
  item.effect = effect;
  item.owner = effect.get();
  item.pointIndex = pointIndex;
  item.flags = flags;
  item.points = {c, n1, n2};
  item.matrix = matrix;
  // The five reference vectors are copied as given.
  item.reference = reference;
  return append(std::move(item));
}

// The rectangle is centred on the origin at z = 0. For width 10 and height 4 its corners are (-5,
// -2), (5, -2), (5, 2), (-5, 2). Each corner goes through addSquare separately, so anywhere from
// zero to four squares are added. addSquare's return value is discarded.
void AnchorList::addCornerSquares(const ObjectPtr& object, const EffectPtr& effect, int32_t pointIndex,
                                  float width, float height, const System::Matrix4& projection,
                                  const System::Matrix4& objectMatrix, const System::Vector4& centreData,
                                  const System::Vector4& offsets, const System::Matrix4& matrix, uint32_t flags) {
  const float w = width * 0.5f, h = height * 0.5f;
  const float corners[4][2] = {{-w, -h}, {w, -h}, {w, h}, {-w, h}};
  System::Vector4 projected[4], placed[4];
  for (int i = 0; i < 4; ++i) {
    projected[i] = projection.transformPoint(corners[i][0], corners[i][1], 0.0f);
    placed[i] = objectMatrix.transformPoint(corners[i][0], corners[i][1], 0.0f);
  }
  // Corner, its two neighbours and its corner code.
  const int order[4][3] = {{0, 3, 1}, {1, 0, 2}, {2, 1, 3}, {3, 2, 0}};
  // codes[i] belongs to order[i] and is ORed into the caller's flags for that square only.
  const uint32_t codes[4] = {0x2080a0, 0x2080c0, 0x208120, 0x208140};
  for (int i = 0; i < 4; ++i) {
    const int c = order[i][0];
    // The opposite corner is (c + 2) % 4, so 0 pairs with 2 and 1 with 3. Reference points use
    // objectMatrix, while the screen points use projection.
    const std::array<System::Vector4, 5> reference{placed[c], placed[c], placed[(c + 2) % 4], centreData, offsets};
    addSquare(projected[c], projected[order[i][1]], projected[order[i][2]], object, effect, pointIndex, reference,
              matrix, flags | codes[i]);
  }
}

// Unlike addMarker, this builder projects the object-space point itself with matrix. It keeps that
// matrix on the item and adds kItemBound to the caller's flags.
AnchorItem& AnchorList::addOnePoint(int32_t kind, const ObjectPtr& object, const EffectPtr& effect,
                                    int32_t pointIndex, const System::Vector4& point, const System::Matrix4& matrix,
                                    uint32_t flags) {
  const System::Vector4 projected = matrix.transformPoint(point.x, point.y, point.z);
  if (!isVisible(projected)) return AnchorItem::empty();
  AnchorItem item;
  item.kind = kind;
  item.object = object;
  item.effect = effect;
  item.owner = effect.get();
  item.pointIndex = pointIndex;
  item.flags = flags | AnchorItem::kItemBound;
  item.points = {deviceOf(projected)};
  item.matrix = matrix;
  return append(std::move(item));
}

// This one and the next two builders differ only in the kind passed to addOnePoint.
AnchorItem& AnchorList::addFilterPoint(const ObjectPtr& object, const EffectPtr& effect, int32_t pointIndex,
                                       const System::Vector4& point, const System::Matrix4& matrix,
                                       uint32_t flags) {
  return addOnePoint(AnchorItem::kFilterPoint, object, effect, pointIndex, point, matrix, flags);
}

AnchorItem& AnchorList::addSmallPoint(const ObjectPtr& object, const EffectPtr& effect, int32_t pointIndex,
                                      const System::Vector4& point, const System::Matrix4& matrix, uint32_t flags) {
  return addOnePoint(AnchorItem::kSmallPoint, object, effect, pointIndex, point, matrix, flags);
}

AnchorItem& AnchorList::addPoint(const ObjectPtr& object, const EffectPtr& effect, int32_t pointIndex,
                                 const System::Vector4& point, const System::Matrix4& matrix, uint32_t flags) {
  return addOnePoint(AnchorItem::kObjectPoint, object, effect, pointIndex, point, matrix, flags);
}

AnchorItem& AnchorList::addPolygon(const ObjectPtr& object, const EffectPtr& effect, int32_t pointIndex,
                                   float width, float height, const System::Matrix4& matrix, uint32_t flags) {
  const float w = width * 0.5f, h = height * 0.5f;
  // The corner order here starts at (-w, h) and differs from addCornerSquares. The points keep
  // this order after clipping.
  const float corners[4][2] = {{-w, h}, {-w, -h}, {w, -h}, {w, h}};
  System::Vector4 projected[4];
  for (int i = 0; i < 4; ++i) projected[i] = matrix.transformPoint(corners[i][0], corners[i][1], 0.0f);
  // margin is the same quantity isVisible tests, kept signed so an edge's crossing can be
  // interpolated.
  const auto margin = [](const System::Vector4& p) { return p.w / p.z - 1.0f; };

  // Clip the quadrilateral to the visible side: keep visible corners, insert the crossing where an edge
  // changes side.
  std::vector<System::Vector4> clipped;
  // original runs parallel to clipped. It marks real corners (true) against inserted crossings
  // (false) for the edge-point pass below.
  std::vector<bool> original;
  for (int i = 0; i < 4; ++i) {
    const System::Vector4& a = projected[i];
    const System::Vector4& b = projected[(i + 1) % 4];
    const float da = margin(a), db = margin(b);
    // Each edge contributes its start corner if that corner is visible, plus its crossing if the
    // edge changes side. The outline order is therefore preserved. With one corner hidden: 3
    // corners + 2 crossings = 5 points.
    if (da > 0.0f) {
      clipped.push_back(a);
      original.push_back(true);
    }
    if ((da > 0.0f) != (db > 0.0f)) {
      // The signs of da and db differ here, so da - db is never 0. Example: da = 1, db = -3 gives
      // t = 0.25.
      const float t = da / (da - db);
      clipped.push_back({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
                         a.w + (b.w - a.w) * t});
      original.push_back(false);
    }
  }
  // If all four corners are hidden the result is 0 points. A single visible corner still yields 3
  // points (itself and two crossings), which is enough.
  if (clipped.size() < 3) return AnchorItem::empty();

  AnchorItem item;
  item.kind = AnchorItem::kPolygon;
  item.object = object;
  item.effect = effect;
  item.owner = effect.get();
  item.pointIndex = pointIndex;
  item.flags = flags | AnchorItem::kItemBound;
  item.matrix = matrix;
  for (const System::Vector4& p : clipped) item.points.push_back(deviceOf(p));
  if ((flags & (AnchorItem::kEdgePoints | AnchorItem::kEdgePointsUsed)) != 0) {
    // Only real corners qualify. The z test is exact, so a corner counts only when its projected z
    // equals matrix.m[3][2] bit for bit.
    const float originZ = matrix.m[3][2];
    for (size_t i = 0; i < clipped.size(); ++i) {
      if (original[i] && clipped[i].z == originZ) item.edgePoints.push_back(deviceOf(clipped[i]));
    }
  }
  return append(std::move(item));
}

// The path is split into maximal runs of visible points. Visibility V V H V V V gives two items,
// with 2 and 3 points. A run of one point is dropped.
void AnchorList::addPath(const void* owner, const System::Vector4* points, size_t count,
                         const std::optional<Color>& color) {
  size_t i = 0;
  while (i < count) {
    while (i < count && !isVisible(points[i])) ++i;
    std::vector<Point> run;
    while (i < count && isVisible(points[i])) run.push_back(deviceOf(points[i++]));
    // continue cannot spin forever: an empty run means the skip loop already reached count.
    if (run.size() < 2) continue;
    AnchorItem item;
    item.kind = color ? AnchorItem::kColorPath : AnchorItem::kPath;
    if (color) item.color = *color;
    item.owner = owner;
    item.points = std::move(run);
    append(std::move(item));
  }
}

// The point is already projected. A hidden point adds nothing.
void AnchorList::addDot(const void* owner, const System::Vector4& projected) {
  if (!isVisible(projected)) return;
  AnchorItem item;
  item.kind = AnchorItem::kDot;
  item.owner = owner;
  item.points = {deviceOf(projected)};
  append(std::move(item));
}

}  // namespace Anchor
