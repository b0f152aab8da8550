#include <gtest/gtest.h>

#include <cmath>

#include "effect/anchor/AnchorEvent.h"
#include "effect/anchor/AnchorList.h"

namespace {

using Anchor::AnchorItem;
using Anchor::AnchorList;
using System::Matrix4;
using System::Vector4;

// The default view of a 200 x 100 frame: the eye 1024 in front of z = 0, so (x, y, 0) lands on clip
// (2x / 200, -2y / 100) and points nearer than 51.2 to the eye are behind it.
Matrix4 screen(float width = 200, float height = 100) {
  const Matrix4 a = Matrix4::translation(0, 0, 1024);
  const Matrix4 p = {{{2048 / width, 0, 0, 0}, {0, -2048 / height, 0, 0}, {0, 0, 0, 1}, {0, 0, 51.2f, 0}}};
  return a * p;
}

// Preview pixels of a 200 x 100 view whose centre is (100, 50).
void toView(AnchorItem& item) { item.setScreenTransform(100, 50, 100, -50); }

TEST(AnchorListTest, PointsProjectAndThoseBehindTheCameraAreLeftOut) {
  AnchorList list;
  const Matrix4 m = screen();
  AnchorItem& point = list.addPoint(nullptr, nullptr, 3, {50, 25, 0, 1}, m, 0x80000);
  ASSERT_EQ(point.kind, AnchorItem::kObjectPoint);
  EXPECT_EQ(point.flags, 0x80000u | AnchorItem::kItemBound);
  EXPECT_NEAR(point.points[0].x, 0.5f, 1e-6);
  EXPECT_NEAR(point.points[0].y, -0.5f, 1e-6);
  toView(point);
  EXPECT_NEAR(point.screenPoints[0].x, 150, 1e-4);
  EXPECT_NEAR(point.screenPoints[0].y, 75, 1e-4);

  // 1024 - 980 = 44 units in front of the eye: nearer than the 51.2 limit.
  EXPECT_EQ(&list.addFilterPoint(nullptr, nullptr, 0, {0, 0, -980, 1}, m, 0), &AnchorItem::empty());
  EXPECT_EQ(AnchorItem::empty().kind, AnchorItem::kNone);
  EXPECT_EQ(list.size(), 1u);
}

TEST(AnchorListTest, HandlesAndSquaresNeedDistinctVisibleEnds) {
  AnchorList list;
  const Matrix4 m = screen();
  const Vector4 start = m.transformPoint(0, 0, 0);
  // Along z straight at the eye: the end projects onto the start.
  EXPECT_EQ(&list.addAxisHandle(start, m.transformPoint(0, 0, -40), nullptr, nullptr, 0, m, {}, 0x100010),
            &AnchorItem::empty());
  AnchorItem& handle = list.addAxisHandle(start, m.transformPoint(-40, 0, 0), nullptr, nullptr, 0, m,
                                          {1, 2, 3, 0}, 0x100004);
  ASSERT_EQ(handle.kind, AnchorItem::kAxisHandle);
  EXPECT_NEAR(handle.points[2].x, 1.0f / 1024, 1e-7);  // one unit right of the start at its depth
  EXPECT_EQ(handle.reference[1].w, 1.0f);
  EXPECT_EQ(handle.reference[0].z, 3.0f);

  const Vector4 c = m.transformPoint(0, 0, 0);
  EXPECT_EQ(&list.addSquare(c, c, m.transformPoint(10, 0, 0), nullptr, nullptr, 0, {}, m, 0), &AnchorItem::empty());
  EXPECT_EQ(list.size(), 1u);
}

TEST(AnchorListTest, CornerSquaresCarryTheirCornerCodesAndOppositeCorners) {
  AnchorList list;
  const Matrix4 object = Matrix4::translation(30, 0, 0);
  list.addCornerSquares(nullptr, nullptr, 7, 20, 10, object * screen(), object, {1, 2, 3, 0.5f}, {4, 5, 6, 0},
                        screen(), 0x400000);
  ASSERT_EQ(list.size(), 4u);
  const uint32_t codes[4] = {0x2080a0, 0x2080c0, 0x208120, 0x208140};
  for (int i = 0; i < 4; ++i) {
    const AnchorItem& square = list.items[i];
    EXPECT_EQ(square.kind, AnchorItem::kCornerSquare);
    EXPECT_EQ(square.flags, codes[i] | 0x400000u);
    EXPECT_EQ(square.pointIndex, 7);
    // Corner and opposite corner in placed space.
    EXPECT_EQ(square.reference[0].x, square.reference[1].x);
    EXPECT_NEAR(square.reference[0].x + square.reference[2].x, 60, 1e-4);
    EXPECT_EQ(square.reference[3].w, 0.5f);
    EXPECT_EQ(square.reference[4].z, 6.0f);
  }
  EXPECT_NEAR(list.items[0].reference[0].x, 20, 1e-4);  // c0 = (-10, -5) + 30
  EXPECT_NEAR(list.items[0].reference[0].y, -5, 1e-4);
}

TEST(AnchorListTest, PolygonsAreClippedToTheVisibleSideAndKeepTheirEdgePoints) {
  AnchorList list;
  const Matrix4 m = screen();
  AnchorItem& flat = list.addPolygon(nullptr, nullptr, 100000000, 40, 20, m, 0x2000000);
  ASSERT_EQ(flat.kind, AnchorItem::kPolygon);
  ASSERT_EQ(flat.points.size(), 4u);
  EXPECT_EQ(flat.edgePoints.size(), 4u);  // all at the object's own depth
  EXPECT_NEAR(flat.points[0].x, -0.2f, 1e-6);
  EXPECT_NEAR(flat.points[0].y, -0.2f, 1e-6);

  // Turned about y by 90 degrees and pushed towards the eye: one side crosses the visibility limit.
  const Matrix4 turned = Matrix4::rotationY(1.5707964f) * Matrix4::translation(0, 0, -972);
  AnchorItem& clipped = list.addPolygon(nullptr, nullptr, 0, 100, 20, turned * m, 0x2000000);
  ASSERT_EQ(clipped.kind, AnchorItem::kPolygon);
  EXPECT_EQ(clipped.points.size(), 4u);     // two kept corners, two crossings
  EXPECT_EQ(clipped.edgePoints.size(), 2u);  // only the kept corners
  for (const auto& p : clipped.points) EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));

  // Entirely behind the eye.
  EXPECT_EQ(&list.addPolygon(nullptr, nullptr, 0, 10, 10, Matrix4::translation(0, 0, -2000) * m, 0),
            &AnchorItem::empty());
}

TEST(AnchorListTest, PathsSplitIntoVisibleRunsOfTwoOrMore) {
  AnchorList list;
  const Matrix4 m = screen();
  const Vector4 seen = m.transformPoint(0, 0, 0), hidden = m.transformPoint(0, 0, -2000);
  const Vector4 points[] = {seen, seen, seen, hidden, seen, hidden, seen, seen};
  list.addPath(nullptr, points, std::size(points), std::nullopt);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list.items[0].points.size(), 3u);
  EXPECT_EQ(list.items[1].points.size(), 2u);
  EXPECT_EQ(list.items[0].kind, AnchorItem::kPath);
  list.addPath(nullptr, points, 2, AnchorList::Color{1, 0, 0, 1});
  EXPECT_EQ(list.items.back().kind, AnchorItem::kColorPath);
  list.addMarker(nullptr, seen, std::nullopt);
  list.addMarker(nullptr, hidden, AnchorList::Color{1, 1, 1, 1});
  list.addDot(nullptr, seen);
  EXPECT_EQ(list.items[3].kind, AnchorItem::kMarker);
  EXPECT_EQ(list.items[4].kind, AnchorItem::kDot);
  list.clear();
  EXPECT_EQ(list.size(), 0u);
}

// A mouse movement maps back to the object's space at the point's depth: 1 pixel of a view as large as the
// frame is 1 unit at z = 0, 2 units at twice the distance from the eye.
TEST(AnchorListTest, ScreenDeltaMovesThePointAtItsDepth) {
  const Anchor::ViewRect view{10, 20, 210, 120};
  const Matrix4 m = screen();
  Vector4 q = Anchor::convertScreenDelta(view, {5, 5, 0, 1}, m, 7, -3);
  EXPECT_NEAR(q.x / q.w, 12, 1e-3);
  EXPECT_NEAR(q.y / q.w, 2, 1e-3);
  EXPECT_NEAR(q.z / q.w, 0, 1e-3);
  q = Anchor::convertScreenDelta(view, {0, 0, 1024, 1}, m, 4, 0);
  EXPECT_NEAR(q.x / q.w, 8, 1e-3);
  EXPECT_NEAR(q.z / q.w, 1024, 1e-2);
}

}  // namespace
