/*
 * Checks PreviewAnchorLayout and AnchorControl::findAnchor on anchor lists built by hand, with no
 * window or renderer. Fixture::add fills an AnchorList the way an effect would publish it. layout
 * turns that list into screen points, a hit list and snap points for a given picture rectangle and
 * pane width, and the later cases query those results. Anchor units put (0, 0) at the picture's
 * centre and ±1 at its edges on each axis, with y growing upwards.
 */
#include "component/editor/PreviewAnchorLayout.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "edit/Object.h"
#include "effect/EffectBase.h"
#include "effect/anchor/AnchorControl.h"

namespace {

using Anchor::AnchorItem;
using Anchor::Point;
using Component::DisplayRect;
using Component::PreviewAnchorLayout;

// An effect that serves only as the publisher identity stored in each anchor.
class Publisher : public Effect::EffectBase {
 public:
  Publisher() : EffectBase(L"テスト", kFilter, kVideo, kVideo, L"") {}
  std::shared_ptr<EffectBase> createInstance() override { return nullptr; }
};

struct Fixture {
  // The items stay where they are while a case adds more.
  Fixture() { list.items.reserve(16); }
  std::shared_ptr<Edit::Object> a = std::make_shared<Edit::Object>(0, 10, 0);
  std::shared_ptr<Edit::Object> b = std::make_shared<Edit::Object>(0, 10, 1);
  // Two distinct publishers, so anchors from one effect can be told apart from another's on the
  // same object.
  std::shared_ptr<Effect::EffectBase> effect = std::make_shared<Publisher>();
  std::shared_ptr<Effect::EffectBase> other = std::make_shared<Publisher>();
  Anchor::AnchorList list;
  std::vector<AnchorItem*> hitList;
  std::vector<Anchor::SnapPoint> snaps;

  // Appends an anchor whose object defaults to a and whose publisher defaults to effect. The
  // returned reference stays valid only while the list holds at most 16 items.
  AnchorItem& add(int32_t kind, std::vector<Point> points, int32_t pointIndex = 0, uint32_t flags = 0,
                  std::shared_ptr<Edit::Object> object = nullptr, std::shared_ptr<Effect::EffectBase> publisher = nullptr) {
    AnchorItem item;
    item.kind = kind;
    item.points = std::move(points);
    item.pointIndex = pointIndex;
    item.flags = flags;
    item.object = object ? object : a;
    item.effect = publisher ? publisher : effect;
    list.items.push_back(std::move(item));
    return list.items.back();
  }
  void layout(const DisplayRect& rect, float paneWidth) {
    PreviewAnchorLayout::layout(list, rect, paneWidth, hitList, snaps);
  }
};

// Worked from the first case: a 1000 x 500 picture has centre (500, 250) and half-extents 500 and
// 250, so (1, 1) lands on (1000, 0). Boxes take their size from the icon's two points and stack
// downwards from the picture's top-right corner. The right edge is held within the pane and the
// top stays at 0 or more, so a picture spanning 100..900 in an 800-wide pane gets boxes at
// 768..800 from y 0. An empty picture counts as one pixel wide, so (1, 1) lands half a pixel from
// its centre.
TEST(PreviewAnchorLayoutTest, AnchorsFollowThePictureAndBoxesStackAtItsTopRight) {
  struct Case {
    const char* name;
    DisplayRect rect;
    float paneWidth;
    Point point, expected;               // a point anchor
    Point firstBox[2], secondBox[2];     // two 32 x 32 boxes
  } cases[] = {
      {"centre", {0, 0, 1000, 500}, 1000, {0, 0}, {500, 250}, {{968, 0}, {1000, 32}}, {{968, 32}, {1000, 64}}},
      {"y grows upwards", {0, 0, 1000, 500}, 1000, {1, 1}, {1000, 0}, {{968, 0}, {1000, 32}}, {{968, 32}, {1000, 64}}},
      {"an inner picture", {100, 50, 300, 150}, 1000, {0.5f, 0.5f}, {250, 75}, {{268, 50}, {300, 82}},
       {{268, 82}, {300, 114}}},
      {"a picture beyond the pane's right and top", {100, -50, 900, 400}, 800, {-1, -1}, {100, 400},
       {{768, 0}, {800, 32}}, {{768, 32}, {800, 64}}},
      {"an empty picture keeps a pixel's scale", {10, 10, 10, 10}, 100, {1, 1}, {10.5f, 9.5f}, {{-22, 10}, {10, 42}},
       {{-22, 42}, {10, 74}}},
  };
  for (const Case& c : cases) {
    Fixture f;
    f.add(AnchorItem::kObjectPoint, {c.point});
    for (int i = 0; i < 2; ++i) f.add(AnchorItem::kIcon, {{0, 0}, {32, 32}}, 0, AnchorItem::kIconFlags);
    f.layout(c.rect, c.paneWidth);
    EXPECT_FLOAT_EQ(f.list.items[0].screenPoints[0].x, c.expected.x) << c.name;
    EXPECT_FLOAT_EQ(f.list.items[0].screenPoints[0].y, c.expected.y) << c.name;
    for (int i = 0; i < 2; ++i) {
      const Point* box = i == 0 ? c.firstBox : c.secondBox;
      const AnchorItem& item = f.list.items[1 + i];
      for (int k = 0; k < 2; ++k) {
        EXPECT_FLOAT_EQ(item.screenPoints[k].x, box[k].x) << c.name << " box " << i;
        EXPECT_FLOAT_EQ(item.screenPoints[k].y, box[k].y) << c.name << " box " << i;
      }
    }
  }
}

TEST(PreviewAnchorLayoutTest, OnlyEffectAnchorsAreHitAndOnlyMarkedOutlinesSnap) {
  Fixture f;
  // The outline carries kEdgePointsUsed as well as kEdgePoints, so its edgePoints become snap
  // points. The polygon on b has only kEdgePoints and adds none.
  AnchorItem& outline = f.add(AnchorItem::kPolygon, {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}},
                              AnchorItem::kAllPoints, AnchorItem::kEdgePoints | AnchorItem::kEdgePointsUsed);
  outline.edgePoints = {{-0.5f, -0.5f}, {0.5f, 0.5f}};
  AnchorItem& unmarked = f.add(AnchorItem::kPolygon, {{0, 0}, {0.2f, 0}, {0, 0.2f}}, 1, AnchorItem::kEdgePoints, f.b);
  unmarked.edgePoints = {{0, 0}};
  AnchorItem& marker = f.add(AnchorItem::kMarker, {{0, 0}});
  // An anchor with no publishing effect stays out of the hit list, which is why the list holds
  // just the two polygons.
  marker.effect = nullptr;
  f.layout({0, 0, 100, 100}, 100);

  EXPECT_EQ(f.hitList, (std::vector<AnchorItem*>{&f.list.items[0], &f.list.items[1]}));
  ASSERT_EQ(f.snaps.size(), 4u);
  const struct {
    Point point;
    Edit::Object* object;
  } expected[] = {{{-0.5f, -0.5f}, f.a.get()}, {{0.5f, 0.5f}, f.a.get()}, {{1, 1}, nullptr}, {{-1, -1}, nullptr}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(f.snaps[i].point.x, expected[i].point.x) << i;
    EXPECT_FLOAT_EQ(f.snaps[i].point.y, expected[i].point.y) << i;
    EXPECT_EQ(f.snaps[i].object.get(), expected[i].object) << i;
  }
}

TEST(PreviewAnchorLayoutTest, TheSmallerKindWinsThenTheNearerThenTheFocusedThenTheSmallerIndex) {
  struct Case {
    const char* name;
    bool polygonFirst;
    Point bPoint;
    int32_t aIndex, bIndex;
    bool focusB, neverHitA;
    const char* expected;  // "a", "b" or "polygon"
  } cases[] = {
      {"an object point beats a polygon, however near", true, {30, 0}, 0, 0, false, false, "b"},
      {"the nearer of one kind", false, {1, 0}, 0, 0, false, false, "b"},
      {"at equal distance the focused object", false, {2, 0}, 0, 5, true, false, "b"},
      {"then the smaller index", false, {2, 0}, 3, 2, false, false, "b"},
      {"never-hit anchors are passed over", false, {2, 0}, 0, 5, false, true, "b"},
      {"otherwise the first", false, {2, 0}, 2, 3, false, false, "a"},
  };
  for (const Case& c : cases) {
    Fixture f;
    // A 256-pixel square picture at (0, 0): a unit is 128 pixels; the pointer is one pixel right of the centre.
    if (c.polygonFirst) {
      f.add(AnchorItem::kPolygon, {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}}, 9);
    } else {
      f.add(AnchorItem::kObjectPoint, {{0, 0}}, c.aIndex, c.neverHitA ? uint32_t(AnchorItem::kNeverHit) : 0u);
    }
    // b's point is given in pixels from the centre and turned into units by dividing by 128 and
    // negating y. The pointer (129, 128) is 1 pixel from a at the centre, so b at (1, 0) is 0 away
    // and wins. b at (2, 0) ties with a, which leaves the choice to the focused object passed to
    // findAnchor, then to pointIndex. In the polygon case b is 29 pixels away and still wins over
    // the covering polygon.
    f.add(AnchorItem::kObjectPoint, {{c.bPoint.x / 128.0f, -c.bPoint.y / 128.0f}}, c.bIndex, 0, f.b);
    f.layout({0, 0, 256, 256}, 256);
    const AnchorItem* hit = Anchor::AnchorControl::findAnchor(f.list, 129, 128, c.focusB ? f.b.get() : nullptr);
    ASSERT_NE(hit, nullptr) << c.name;
    const std::string got = hit->kind == AnchorItem::kPolygon ? "polygon" : hit->object == f.a ? "a" : "b";
    EXPECT_EQ(got, c.expected) << c.name;
  }
}

TEST(PreviewAnchorLayoutTest, CtrlAndTheMenuActOnTheObjectsMainAnchor) {
  Fixture f;
  // ctrlTarget maps a pressed vertex to the kAllPoints polygon only when both object and
  // publishing effect match. So the vertex on b, the one published by other, the icon and no press
  // all get nullptr.
  AnchorItem& main = f.add(AnchorItem::kPolygon, {{0, 0}}, AnchorItem::kAllPoints);
  AnchorItem& vertex = f.add(AnchorItem::kObjectPoint, {{0, 0}}, 3);
  AnchorItem& strayVertex = f.add(AnchorItem::kObjectPoint, {{0, 0}}, 3, 0, f.b);
  AnchorItem& otherEffect = f.add(AnchorItem::kObjectPoint, {{0, 0}}, 3, 0, f.a, f.other);
  AnchorItem& toggle = f.add(AnchorItem::kIcon, {{0, 0}, {32, 32}}, AnchorItem::kClippingButton);
  f.layout({0, 0, 100, 100}, 100);
  struct Case {
    const char* name;
    AnchorItem* pressed;
    AnchorItem* ctrlTarget;
    Edit::Object* menuObject;
  } cases[] = {
      {"the main anchor itself", &main, &main, f.a.get()},
      {"a vertex: its object's main anchor", &vertex, &main, f.a.get()},
      {"a vertex of an object without a main anchor", &strayVertex, nullptr, nullptr},
      {"a vertex of another effect", &otherEffect, nullptr, nullptr},
      {"a toggle", &toggle, nullptr, nullptr},
      {"no anchor", nullptr, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PreviewAnchorLayout::ctrlTarget(f.hitList, c.pressed), c.ctrlTarget) << c.name;
    EXPECT_EQ(PreviewAnchorLayout::menuObject(f.hitList, c.pressed, false).get(), c.menuObject) << c.name;
    // menuObject gives the ctrl target's object when its last argument is false, and nullptr in
    // every case when it is true.
    EXPECT_EQ(PreviewAnchorLayout::menuObject(f.hitList, c.pressed, true), nullptr) << c.name;
  }
}

TEST(PreviewAnchorLayoutTest, TheHoverIsFoundAgainInTheNextFrame) {
  Fixture f;
  f.add(AnchorItem::kObjectPoint, {{0, 0}}, 4, AnchorItem::kSectionPoint);
  AnchorItem& camera = f.add(AnchorItem::kCamera, {{0, 0}}, 0, AnchorItem::kCameraAnchor);
  f.layout({0, 0, 100, 100}, 100);
  // findSame matches on publishing effect, pointIndex and flags together. The same index with
  // other flags, or with another effect, finds nothing.
  EXPECT_EQ(PreviewAnchorLayout::findSame(f.hitList, f.effect, 4, AnchorItem::kSectionPoint), &f.list.items[0]);
  EXPECT_EQ(PreviewAnchorLayout::findSame(f.hitList, f.effect, 4, 0), nullptr);
  EXPECT_EQ(PreviewAnchorLayout::findSame(f.hitList, f.other, 4, AnchorItem::kSectionPoint), nullptr);
  EXPECT_EQ(PreviewAnchorLayout::findCamera(f.hitList), &camera);
}

TEST(PreviewAnchorLayoutTest, ShiftKeepsTheLargerAxisExceptForAbsoluteDrags) {
  struct Case {
    int32_t dx, dy;
    bool shift;
    uint32_t flags;
    int32_t ex, ey;
  } cases[] = {
      {10, -12, true, 0, 0, -12}, {12, 12, true, 0, 12, 0},   {-13, 12, true, 0, -13, 0},
      {10, -12, false, 0, 10, -12}, {12, 12, true, AnchorItem::kCameraAnchor, 12, 12},
  };
  for (const Case& c : cases) {
    int32_t dx = c.dx, dy = c.dy;
    // Shift keeps the axis of larger magnitude and zeroes the other, keeping x on a tie: (12, 12)
    // becomes (12, 0) and (-13, 12) becomes (-13, 0). With kCameraAnchor in the flags both offsets
    // pass through unchanged, as they do without shift.
    PreviewAnchorLayout::constrain(dx, dy, c.shift, c.flags);
    EXPECT_EQ(dx, c.ex) << c.dx << "," << c.dy;
    EXPECT_EQ(dy, c.ey) << c.dx << "," << c.dy;
  }
}

}  // namespace
