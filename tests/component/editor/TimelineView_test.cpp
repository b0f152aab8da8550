#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <vector>

#include "component/editor/TimelineView.h"
#include "edit/FrameZoom.h"
#include "edit/Object.h"
#include "edit/Scene.h"

namespace {

using Component::HitPart;
using Component::PartHit;
using Component::TimelineView;

// A scene of plain objects (no effects): enough for the view maths, which read frames, layers and flags only.
struct SceneFixture {
  Edit::Scene scene{0, 0};
  std::shared_ptr<Edit::Object> add(int32_t layer, int32_t start, int32_t end, std::vector<int32_t> offsets = {}) {
    auto object = scene.createObject(layer, start, end);
    object->sectionOffsets = std::move(offsets);
    scene.relayout();
    return object;
  }
  void select(const std::shared_ptr<Edit::Object>& object) { object->selected = 1; }
};

TEST(TimelineViewTest, ZoomRecordsStayInTheTableAndStepWithinIt) {
  struct Case {
    int32_t from;
    int n;
    int32_t expected;
  };
  const Case cases[] = {{10000, 1, 15000},  {10000, -1, 7500}, {20, -1, 20},    {100000, 1, 100000},
                        {12345, 1, 20},     {12345, -1, 20},   {50, 30, 100000}, {75000, -30, 20}};
  Edit::FrameZoom zoom;
  for (const Case& c : cases) EXPECT_EQ(zoom.stepLevel(c.from, c.n).value, c.expected) << c.from << " " << c.n;
  // A value not in the table (a project edited by hand) becomes the default when a record takes it.
  for (int32_t bad : {0, -5, 12345, 100001, INT32_MAX}) {
    zoom.set(bad);
    EXPECT_EQ(zoom.value, 10000) << bad;
  }
  EXPECT_EQ(Edit::FrameZoom::indexOf(20), 0);
  EXPECT_EQ(Edit::FrameZoom::indexOf(100000), 26);
}

TEST(TimelineViewTest, FramesAndPixelsMapBothWays) {
  struct Case {
    int32_t zoom, left;
    int x;
    int64_t frame;       // under x
    int64_t frameX;      // frame for the x mapping
    int64_t expectedX;   // x of frameX
    int64_t centre;      // centre of frameX's cell
  };
  const Case cases[] = {
      {10000, 0, 50, 50, 50, 50, 50},     {10000, 100, 50, 150, 150, 50, 50},
      {100000, 0, 25, 2, 3, 30, 35},      {20, 0, 1, 500, 499, 1, 0},
      {3000, 10, -7, -13, 0, -2, -2},     {75, 0, 800, 106666, INT32_MAX, 16106127, 16106127},
  };
  for (const Case& c : cases) {
    const TimelineView view{c.left, 0, c.zoom, 32};
    EXPECT_EQ(view.frameAt(c.x), c.frame) << c.zoom << " " << c.x;
    EXPECT_EQ(view.xOf(c.frameX), c.expectedX) << c.zoom << " " << c.frameX;
    EXPECT_EQ(view.cellCentre(c.frameX), c.centre) << c.zoom << " " << c.frameX;
  }
  const TimelineView rows{0, 3, 10000, 32};
  EXPECT_EQ(rows.layerAt(0), 3);
  EXPECT_EQ(rows.layerAt(65), 5);
  EXPECT_EQ(rows.rowTop(5), 64);
}

TEST(TimelineViewTest, ScrollExtentsGrowHalfAScreenPastTheContent) {
  EXPECT_EQ(Component::visibleLayerCount(320, 32), 11);
  EXPECT_EQ(Component::visibleLayerCount(-100, 32), 0);
  EXPECT_EQ(Component::visibleFrameCount(800, 10000), 801);
  EXPECT_EQ(Component::visibleFrameCount(800, 20), 400001);
  EXPECT_EQ(Component::visibleFrameCount(-1, 10000), 0);
  struct Case {
    int32_t visible, last, extent;
  };
  // A scene of 0 frames: the extent is the visible count and the left frame stays 0.
  const Case cases[] = {{801, 0, 801}, {801, 1000, 1400}, {11, 9999, 10004}, {801, INT32_MAX, INT32_MAX}};
  for (const Case& c : cases) EXPECT_EQ(Component::wantedExtent(c.visible, c.last), c.extent) << c.last;
  EXPECT_EQ(Component::clampFirstShown(500, 801, 801), 0);
  EXPECT_EQ(Component::clampFirstShown(700, 1400, 801), 599);
  EXPECT_EQ(Component::clampFirstShown(-3, 1400, 801), 0);
}

TEST(TimelineViewTest, HitTestsFindEdgesBoundariesAndBodies) {
  SceneFixture f;
  auto wide = f.add(0, 100, 199, {50});  // boundary 1 at frame 150
  auto narrow = f.add(1, 100, 109);      // 10 pixels: no body
  auto tight = f.add(2, 100, 199, {3});  // boundary 1 three pixels from the left edge
  const TimelineView view{0, 0, 10000, 32};
  struct Case {
    const char* what;
    std::shared_ptr<Edit::Object> object;
    int x;
    bool locked;
    PartHit expected;
  };
  const Case cases[] = {
      {"8 inside the end is the edge", wide, 192, false, {HitPart::RightEdge, -1}},
      {"9 inside the end is the body", wide, 191, false, {HitPart::Body, -1}},
      {"8 past the end is the edge", wide, 208, false, {HitPart::RightEdge, -1}},
      {"left edge", wide, 104, false, {HitPart::LeftEdge, -1}},
      {"boundary inside the body", wide, 146, false, {HitPart::Boundary, 1}},
      {"9 from the boundary is the body", wide, 141, false, {HitPart::Body, -1}},
      {"locked layer: body only", wide, 192, true, {HitPart::Body, -1}},
      {"narrow: nearer edge", narrow, 102, false, {HitPart::LeftEdge, -1}},
      {"narrow: a tie goes to the right edge", narrow, 105, false, {HitPart::RightEdge, -1}},
      {"boundary as near as the edge wins", tight, 101, false, {HitPart::LeftEdge, -1}},
      {"boundary nearer than the edge wins", tight, 102, false, {HitPart::Boundary, 1}},
  };
  for (const Case& c : cases) EXPECT_EQ(Component::hitTestPart(*c.object, c.locked, view, c.x), c.expected) << c.what;

  // 8 pixels past the last frame's pixel still finds the object; a pixel further does not.
  EXPECT_EQ(Component::hitTestObject(f.scene, view, 207, 10), wide);
  EXPECT_EQ(Component::hitTestObject(f.scene, view, 208, 10), nullptr);
  EXPECT_EQ(Component::hitTestObject(f.scene, view, 105, 40), narrow);
  EXPECT_EQ(Component::hitTestObject(f.scene, view, 105, 32 * 40), nullptr);  // below the rows
}

TEST(TimelineViewTest, SnappingTakesTheNearestCandidateStrictlyInsideTheRadius) {
  SceneFixture f;
  f.add(0, 100, 199);
  f.add(3, 300, 399, {20});
  auto dragged = f.add(5, 0, 9);
  f.select(dragged);
  const Component::TempoGrid none;
  struct Case {
    const char* what;
    int64_t frame;
    int64_t cursor;
    bool found;
    int64_t correction;
  };
  // Radius at zoom 10000: 80000 / 10000 + 1 = 9 frames (8 pixels and one frame).
  const Case cases[] = {
      {"8 frames away snaps", 92, 5000, true, 8},
      {"9 frames away does not", 91, 5000, false, 0},
      {"an object's end + 1 snaps", 205, 5000, true, -5},
      {"a section boundary snaps", 318, 5000, true, 2},
      {"the cursor wins when strictly nearer", 104, 103, true, -1},
      {"an exact candidate ends the search before the cursor", 100, 100, true, 0},
      {"the dragged (selected) object is no candidate", 3, 5000, false, 0},
  };
  for (const Case& c : cases) {
    int64_t radius = Component::snapRadius(10000);
    EXPECT_EQ(Component::findSnapTarget(f.scene, c.frame, radius, none, c.cursor), c.found) << c.what;
    if (c.found) {
      EXPECT_EQ(radius, c.correction) << c.what;
    }
  }
  // Equally near candidates: the lowest layer wins (layer 0's start at -5 before layer 1's at +5).
  f.add(1, 110, 120);
  int64_t radius = 9;
  ASSERT_TRUE(Component::findSnapTarget(f.scene, 105, radius, none, 5000));
  EXPECT_EQ(radius, -5);
}

TEST(TimelineViewTest, TheTempoGridUsesBeatsOrBarsThatAreSixPixelsApart) {
  const TimelineView full{0, 0, 10000, 32};
  // 120 BPM at 30 frames per second: 15 frames per beat, 15 pixels at zoom 10000.
  Component::TempoGrid beats = Component::TempoGrid::make(full, 30, 1, 120.0f, 4, 0.0f);
  EXPECT_DOUBLE_EQ(beats.length, 15.0);
  EXPECT_EQ(beats.barEvery, 4);
  EXPECT_EQ(beats.nearestFrame(37), 30);
  EXPECT_EQ(beats.nearestFrame(38), 45);
  // At zoom 3000 beats are 4 or 5 pixels apart: bars of 60 frames (18 pixels) are used.
  const TimelineView small{0, 0, 3000, 32};
  Component::TempoGrid bars = Component::TempoGrid::make(small, 30, 1, 120.0f, 4, 0.0f);
  EXPECT_DOUBLE_EQ(bars.length, 60.0);
  EXPECT_EQ(bars.barEvery, 1);
  // One beat per bar: no fallback, no grid; and no grid for a rate or tempo of 0.
  EXPECT_FALSE(Component::TempoGrid::make(small, 30, 1, 120.0f, 1, 0.0f).usable());
  EXPECT_FALSE(Component::TempoGrid::make(full, 0, 1, 120.0f, 4, 0.0f).usable());
  EXPECT_EQ(Component::TempoGrid{}.nearestFrame(40), -1);
  // The grid is a snapping target when it is shown; the offset moves its origin.
  SceneFixture f;
  int64_t radius = Component::snapRadius(10000);
  ASSERT_TRUE(Component::findSnapTarget(f.scene, 47, radius, beats, 5000));
  EXPECT_EQ(radius, -2);
  Component::TempoGrid shifted = Component::TempoGrid::make(full, 30, 1, 120.0f, 4, 0.5f);
  EXPECT_EQ(shifted.nearestFrame(47), 45);
  EXPECT_EQ(shifted.lineFrame(1), 30);
}

TEST(TimelineViewTest, MovesStopAtObstaclesFrameZeroAndTheLayerBound) {
  SceneFixture f;
  auto moved = f.add(0, 10, 19);
  f.add(0, 40, 49);   // to the right
  f.add(1, 10, 30);   // on the next layer, at the same frames
  f.add(2, 100, 109); // passed over by a move to the right on layer 2
  f.select(moved);
  const Component::SelectionRange range = Component::SelectionRange::of({moved});
  struct Case {
    const char* what;
    int32_t dl;
    int64_t df;
    int32_t expectedDl;
    int64_t expectedDf;
  };
  const Case cases[] = {
      {"right into an obstacle stops one frame before it", 0, 25, 0, 20},
      {"left past frame 0 stops at 0", 0, -25, 0, -10},
      {"onto a taken layer steps back toward the press", 1, 0, 0, 0},
      {"only the landing place counts", 2, 100, 2, 100},
      {"a taken layer sends a move with frames back to the press layer", 1, 5, 0, 5},
      {"above layer 0 is not allowed", -3, 0, 0, 0},
      {"past the layer extent is not allowed", 20, 0, 9, 0},
  };
  for (const Case& c : cases) {
    int32_t dl = c.dl;
    int64_t df = c.df;
    Component::limitMove(f.scene, range, 0, 0, 10, dl, df);
    EXPECT_EQ(dl, c.expectedDl) << c.what;
    EXPECT_EQ(df, c.expectedDf) << c.what;
  }
  // The layer bound holds even when the scroll extent reaches past it.
  int32_t dl = 20000;
  int64_t df = 0;
  Component::limitMove(f.scene, range, 0, 0, 30000, dl, df);
  EXPECT_EQ(dl, Edit::LayerObjectManager::kMaxLayerCount - 1);
  // No end may pass the largest frame.
  auto last = f.add(7, INT32_MAX - 10, INT32_MAX - 1);
  f.select(last);
  dl = 0;
  df = 100;
  Component::limitMove(f.scene, Component::SelectionRange::of({last}), 0, 0, 10, dl, df);
  EXPECT_EQ(df, 1);
}

TEST(TimelineViewTest, EdgesAndBoundariesKeepTheirMinimumSections) {
  SceneFixture f;
  f.add(0, 0, 49);
  auto plain = f.add(0, 100, 199);
  auto split = f.add(1, 100, 199, {20, 90});  // boundaries at 120 and 190
  f.add(1, 210, 220);
  f.select(plain);
  f.select(split);
  struct Case {
    const char* what;
    int64_t got;
    int64_t expected;
  };
  const Case cases[] = {
      {"left edge stops after the neighbour", Component::limitLeftEdge(f.scene, *plain, -80), -50},
      {"left edge keeps one frame", Component::limitLeftEdge(f.scene, *plain, 500), 99},
      {"left edge stops before the first boundary", Component::limitLeftEdge(f.scene, *split, 40), 19},
      {"left edge stops at frame 0", Component::limitLeftEdge(f.scene, *split, -500), -100},
      {"right edge keeps one frame without sections", Component::limitRightEdge(f.scene, *plain, -500), -99},
      {"right edge keeps two frames in the last section", Component::limitRightEdge(f.scene, *split, -500), -8},
      {"right edge stops before the neighbour", Component::limitRightEdge(f.scene, *split, 50), 10},
      {"a boundary keeps one frame before it", Component::limitBoundary(*split, 1, -50), -19},
      {"a boundary keeps one frame after it", Component::limitBoundary(*split, 1, 100), 69},
      {"the last boundary stops one frame before the end", Component::limitBoundary(*split, 2, 100), 8},
      {"no such boundary", Component::limitBoundary(*split, 3, 5), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.expected) << c.what;
}

TEST(TimelineViewTest, RulerTicksNeverReachZeroAndLabelsTruncateHundredths) {
  struct Case {
    float scale;
    int32_t zoom;
    int64_t step;
  };
  const Case cases[] = {{1.0f, 10000, 10}, {1.0f, 100000, 1}, {1.0f, 20, 5000}, {0.9f, 100000, 1}, {0.0f, 100000, 1},
                        {1.5f, 10000, 15}};
  for (const Case& c : cases) EXPECT_EQ(Component::rulerTickStep(c.scale, c.zoom), c.step) << c.scale << " " << c.zoom;
  EXPECT_EQ(Component::rulerLabel(90, 30, 1), L"00:00:03.00");
  EXPECT_EQ(Component::rulerLabel(90, 30000, 1001), L"00:00:03.00");
  EXPECT_EQ(Component::rulerLabel(30 * 3725 + 15, 30, 1), L"01:02:05.50");
  EXPECT_EQ(Component::dragTimeLabel(45, 60, 30, 1), L"00:00:01.50 ( -00:00.50 )");
  EXPECT_EQ(Component::dragTimeLabel(30 * 61, 0, 30, 1), L"00:01:01.00 ( 01:01.00 )");
}

}  // namespace
