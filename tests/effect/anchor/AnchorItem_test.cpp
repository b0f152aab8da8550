#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "effect/anchor/AnchorControl.h"
#include "effect/anchor/AnchorList.h"

namespace {

using Anchor::AnchorItem;
using Anchor::Point;

AnchorItem item(int32_t kind, std::vector<Point> screen, uint32_t flags = 0, int32_t pointIndex = 0) {
  AnchorItem a;
  a.kind = kind;
  a.flags = flags;
  a.pointIndex = pointIndex;
  a.points = std::move(screen);
  a.setScreenTransform(0, 0, 1, 1);  // the points are already pixels
  return a;
}

TEST(AnchorItemTest, HitAreasFollowTheKinds) {
  struct Case {
    int32_t kind;
    std::vector<Point> points;
    Point in, out;
  } cases[] = {
      {AnchorItem::kIcon, {{0, 0}, {32, 32}}, {32, 32}, {32.5f, 10}},
      {AnchorItem::kAxisHandle, {{0, 0}, {40, 0}, {1, 0}}, {}, {}},  // checked below: the end moves
      {AnchorItem::kCornerSquare, {{10, 10}, {100, 10}, {10, 100}}, {16, 4}, {16.01f, 10}},
      {AnchorItem::kFilterPoint, {{0, 0}}, {12, 16}, {12, 16.1f}},
      {AnchorItem::kSmallPoint, {{0, 0}}, {6, 8}, {6, 8.1f}},
      {AnchorItem::kObjectPoint, {{0, 0}}, {0, 36}, {0, 36.1f}},
      {AnchorItem::kPath, {{0, 0}, {10, 0}}, {}, {0, 0}},
      {AnchorItem::kMarker, {{0, 0}}, {}, {0, 0}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.kind);
    AnchorItem a = item(c.kind, c.points);
    if (c.kind == AnchorItem::kAxisHandle) continue;
    if (c.kind != AnchorItem::kPath && c.kind != AnchorItem::kMarker) {
      EXPECT_TRUE(a.hitTest(c.in.x, c.in.y));
    }
    EXPECT_FALSE(a.hitTest(c.out.x, c.out.y));
  }
  // Non-zero winding: a self-crossing outline counts its inner loop.
  AnchorItem square = item(AnchorItem::kPolygon, {{0, 0}, {100, 0}, {100, 100}, {0, 100}});
  EXPECT_TRUE(square.hitTest(50, 50));
  EXPECT_FALSE(square.hitTest(150, 50));
  EXPECT_NEAR(square.radius, std::hypot(50.0f, 50.0f), 1e-3);
}

// An axis handle is shown at the length its 40 units have per pixel of one unit, and keeps the units per pixel
// along it for the drag; its hit area is around the moved end.
TEST(AnchorItemTest, AxisHandlesAreShownAtAFixedScale) {
  AnchorItem handle = item(AnchorItem::kAxisHandle, {{10, 10}, {90, 10}, {12, 10}});  // 2 pixels per unit
  EXPECT_NEAR(handle.screenPoints[1].x, 50, 1e-4);
  EXPECT_NEAR(handle.reference[2].x, 1.0f, 1e-6);  // 40 units over 40 pixels
  EXPECT_TRUE(handle.hitTest(54, 13));
  EXPECT_FALSE(handle.hitTest(90, 10));
  AnchorItem flat = item(AnchorItem::kAxisHandle, {{10, 10}, {90, 10}, {10, 10}});
  EXPECT_EQ(flat.screenPoints[1].x, 10);
  EXPECT_EQ(flat.reference[2].x, 0.0f);  // no NaN from a handle of no length
}

TEST(AnchorItemTest, AThinOutlineBecomesABoxThatStaysClickable) {
  // An object seen edge-on: a 100-pixel line.
  AnchorItem edge = item(AnchorItem::kPolygon, {{0, 50}, {100, 50}, {100, 50.5f}, {0, 50.5f}});
  ASSERT_EQ(edge.screenPoints.size(), 4u);
  float minY = 1e9f, maxY = -1e9f;
  for (const Point& p : edge.screenPoints) {
    minY = std::min(minY, p.y);
    maxY = std::max(maxY, p.y);
  }
  EXPECT_NEAR(maxY - minY, 16, 1e-3);
  EXPECT_TRUE(edge.hitTest(50, 57));
  // Collapsed onto a point: a 16 x 16 box around it.
  AnchorItem dot = item(AnchorItem::kPolygon, {{5, 5}, {5, 5}, {5, 5}, {5, 5}});
  EXPECT_TRUE(dot.hitTest(12, 12));
  EXPECT_FALSE(dot.hitTest(14, 5));
}

TEST(AnchorItemTest, SquaresOfASmallObjectArePushedApart) {
  // A 10-pixel-wide object: the corner moves 3 pixels away from each neighbour.
  AnchorItem corner = item(AnchorItem::kCornerSquare, {{0, 0}, {0, 10}, {10, 0}});
  EXPECT_NEAR(corner.screenPoints[0].x, -3, 1e-5);
  EXPECT_NEAR(corner.screenPoints[0].y, -3, 1e-5);
  // Exactly 6 pixels from the moved corner in both axes hits; 6.01 does not.
  EXPECT_TRUE(corner.hitTest(3, 3));
  EXPECT_FALSE(corner.hitTest(3.01f, 3));
}

TEST(AnchorItemTest, TheSmallerKindWinsThenTheNearerThenTheFocusedObject) {
  Anchor::AnchorList list;
  list.items.push_back(item(AnchorItem::kObjectPoint, {{0, 0}}));
  list.items.push_back(item(AnchorItem::kFilterPoint, {{15, 0}}));
  const AnchorItem* chosen = Anchor::AnchorControl::findAnchor(list, 1, 0, nullptr);
  ASSERT_NE(chosen, nullptr);
  EXPECT_EQ(chosen->kind, AnchorItem::kFilterPoint);  // farther, but of the smaller kind

  list.items.push_back(item(AnchorItem::kFilterPoint, {{2, 0}}, 0, 5));
  EXPECT_EQ(Anchor::AnchorControl::findAnchor(list, 1, 0, nullptr)->pointIndex, 5);
  list.items.back().flags |= AnchorItem::kNeverHit;
  EXPECT_EQ(Anchor::AnchorControl::findAnchor(list, 1, 0, nullptr)->pointIndex, 0);
  EXPECT_EQ(Anchor::AnchorControl::findAnchor(list, 500, 500, nullptr), nullptr);
}

// Records what the drawing asks of the target.
class Recorder : public Anchor::AnchorPainter {
 public:
  struct Call {
    std::string shape;
    std::string brush;
    float width;
    bool dashed;
  };
  void drawLine(Point, Point, const Brush& b, float w, bool d) override { add("line", b, w, d); }
  void drawCircle(Point, float, const Brush& b, float w, bool d) override { add("circle", b, w, d); }
  void fillCircle(Point, float, const Brush& b) override { add("disc", b, 0, false); }
  void drawRectangle(Point, Point, const Brush& b, float w, bool d) override { add("rect", b, w, d); }
  void fillRectangle(Point, Point, const Brush& b) override { add("box", b, 0, false); }
  void drawPolygon(const Point*, size_t, const Brush& b, float w, bool d) override { add("polygon", b, w, d); }
  void drawBitmap(const AnchorItem&, Point, Point, float) override { calls.push_back({"bitmap", "", 0, false}); }
  std::vector<Call> calls;

 private:
  void add(const char* shape, const Brush& b, float w, bool d) {
    calls.push_back({shape, b.style != nullptr ? b.style : "colour", w, d});
  }
};

TEST(AnchorItemTest, DrawingGoesByKindWithSectionPointsDashedAndTheCurrentItemOnTop) {
  Anchor::AnchorList list;
  list.items.push_back(item(AnchorItem::kObjectPoint, {{0, 0}}, 0, 2));                       // section point 2
  list.items.push_back(item(AnchorItem::kFilterPoint, {{0, 0}}, 0, AnchorItem::kAllPoints));  // whole object
  list.items.push_back(item(AnchorItem::kDot, {{0, 0}}, AnchorItem::kHidden));
  list.items.push_back(item(AnchorItem::kSmallPoint, {{0, 0}}, AnchorItem::kNotDrawn));
  Anchor::AnchorControl::DrawState state;
  state.currentPoint = 2;
  state.current = &list.items[1];
  Recorder painter;
  Anchor::AnchorControl::drawAnchors(painter, list, state);
  ASSERT_EQ(painter.calls.size(), 6u);
  // Kind 6 first: edge, then "Anchor" solid.
  EXPECT_EQ(painter.calls[0].brush, "AnchorEdge");
  EXPECT_FLOAT_EQ(painter.calls[0].width, 1.8f);
  EXPECT_EQ(painter.calls[1].brush, "Anchor");
  EXPECT_FALSE(painter.calls[1].dashed);
  // Kind 8 of the shown section point: "AnchorIn", dashed.
  EXPECT_EQ(painter.calls[3].brush, "AnchorIn");
  EXPECT_TRUE(painter.calls[3].dashed);
  // The current item again, wider, in the hover colour.
  EXPECT_EQ(painter.calls[5].brush, "AnchorHover");
  EXPECT_FLOAT_EQ(painter.calls[5].width, 2.2f);

  state.hideOthersWhileHovering = true;
  list.items[0].owner = &painter;  // another effect's anchor
  painter.calls.clear();
  Anchor::AnchorControl::drawAnchors(painter, list, state);
  EXPECT_EQ(painter.calls.size(), 4u);
}

TEST(AnchorItemTest, MovingAnItemLeavesTheSourceEmpty) {
  AnchorItem a = item(AnchorItem::kPath, {{0, 0}, {1, 1}});
  a.name = "pos";
  AnchorItem b = std::move(a);
  EXPECT_TRUE(a.points.empty());
  EXPECT_TRUE(a.name.empty());
  EXPECT_EQ(b.points.size(), 2u);
}

}  // namespace
