#include "component/setting/time/TimeControlCurve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "effect/EffectItemNumber.h"
#include "effect/EffectTestSupport.h"
#include "effect/MovementDefine.h"

namespace {

using Component::TimeControlCurve;
using Anchor = TimeControlCurve::ControlAnchor;
using Anchors = std::vector<Anchor>;
using Values = std::vector<double>;
using Hover = TimeControlCurve::Hover;

// A curve in a 120 x 120 control: a 100 x 100 plot from (10, 10).
TimeControlCurve curveOf(Anchors anchors) {
  TimeControlCurve curve;
  curve.setControlSize(120, 120);
  curve.anchors = std::move(anchors);
  return curve;
}

TEST(TimeControlCurveTest, ValuesBecomeAnchorsAndAnchorsValues) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Anchors diagonal{{0, 0, 0.25, 0.25}, {1, 1, 0.25, 0.25}};
  const struct {
    Values values;
    Anchors anchors;
    Values encoded;  // what an edit that changes nothing stores
  } cases[] = {
      {{}, diagonal, {}},
      {{0.1, 0.2, 0.3}, diagonal, {}},
      {{0.1, 0.2, 0.3, 0.4, 0.5}, diagonal, {}},
      {{0.1, nan, 0.3, 0.4}, diagonal, {}},
      {{0.1, 0.2, 0.3, 0.4}, {{0, 0, 0.1, 0.2}, {1, 1, 0.3, 0.4}}, {0.1, 0.2, 0.3, 0.4}},
      {{0.3, 0.3, 0.1, 0.1}, {{0, 0, 0.3, 0.3}, {1, 1, 0.1, 0.1}}, {}},  // handles on the diagonal: the identity
      // Eight values at (0, 0) and (1, 1) are stored as four after an edit.
      {{0, 0, 0.5, 0, 1, 1, 0.2, 0.6}, {{0, 0, 0.5, 0}, {1, 1, 0.2, 0.6}}, {0.5, 0, 0.2, 0.6}},
      // Anchors elsewhere, or more of them, keep four values each, as they are.
      {{0, 0.1, 0.2, 0, 1, 1, 0.2, 0}, {{0, 0.1, 0.2, 0}, {1, 1, 0.2, 0}}, {0, 0.1, 0.2, 0, 1, 1, 0.2, 0}},
      {{0, 0, 0.1, 0, 0.4, 0.8, 0.1, 0.1, 1, 1, 0.1, 0},
       {{0, 0, 0.1, 0}, {0.4, 0.8, 0.1, 0.1}, {1, 1, 0.1, 0}},
       {0, 0, 0.1, 0, 0.4, 0.8, 0.1, 0.1, 1, 1, 0.1, 0}},
  };
  for (const auto& c : cases) {
    TimeControlCurve curve;
    curve.buildAnchors(c.values);
    EXPECT_EQ(curve.anchors, c.anchors) << c.values.size();
    EXPECT_EQ(curve.makeValues(), c.encoded) << c.values.size();
  }
  EXPECT_TRUE(curveOf({{0, 0, 0.1, 0.2}}).makeValues().empty());
}

TEST(TimeControlCurveTest, HitTestTakesTheNearestWithinTwelvePixelsFrontHandleFirst) {
  // Plot pixels: anchor 0 at (10, 110) with its front handle at (35, 85); anchor 1 at (60, 60) with handles at
  // (70, 60) and (50, 60); anchor 2 at (110, 10) with its back handle at (85, 35).
  const TimeControlCurve curve = curveOf({{0, 0, 0.25, 0.25}, {0.5, 0.5, 0.1, 0}, {1, 1, 0.25, 0.25}});
  const struct {
    int x, y;
    Hover hover;
  } cases[] = {
      {10, 110, {1, 0}},   {35, 85, {4, 0}}, {60, 60, {2, 1}},  {71, 60, {4, 1}},  {49, 61, {3, 1}},
      {85, 35, {3, 2}},    {110, 10, {1, 2}}, {21, 110, {1, 0}}, {22, 110, {0, -1}}, {10, 10, {0, -1}},
      {65, 60, {4, 1}},  // 5 from the anchor and from the front handle: the front handle wins the tie
  };
  for (const auto& c : cases) {
    EXPECT_EQ(curve.hitTest(c.x, c.y), c.hover) << c.x << "," << c.y;
  }
  // Nothing is hit without a curve.
  EXPECT_EQ(curveOf({{0, 0, 0, 0}}).hitTest(10, 110), Hover{});
  // A handle lying on its anchor is taken as the handle.
  EXPECT_EQ(curveOf({{0, 0, 0.2, 0.2}, {0.5, 0.5, 0, 0}, {1, 1, 0.2, 0.2}}).hitTest(60, 60), (Hover{4, 1}));
  // Handles far outside the plot (a stored curve such as 0,0,1e10,0,1,1,0,0) are out of reach, and leave the
  // anchors to be hit.
  const struct {
    Anchor first;
    Hover atLast, atFirst;
  } far[] = {
      {{0, 0, 1e10, 0}, {1, 1}, {1, 0}},
      {{0, 0, 1e10, -1e10}, {1, 1}, {1, 0}},
      {{0, 0, 0, 1e300}, {1, 1}, {1, 0}},
      {{0, 0, 1e300, 1e300}, {1, 1}, {1, 0}},
  };
  for (const auto& c : far) {
    const TimeControlCurve farCurve = curveOf({c.first, {1, 1, 0.25, 0.25}});
    EXPECT_EQ(farCurve.hitTest(110, 10), c.atLast) << c.first.dx << "," << c.first.dy;
    EXPECT_EQ(farCurve.hitTest(10, 110), c.atFirst) << c.first.dx << "," << c.first.dy;
    EXPECT_EQ(farCurve.hitTest(60, 60), Hover{}) << c.first.dx << "," << c.first.dy;
  }
}

TEST(TimeControlCurveTest, DragsKeepAnchorsInOrderAndHandleEndsInTheSquare) {
  const Anchors start{{0, 0, 0.2, 0.2}, {0.5, 0.5, 0.1, 0.1}, {1, 1, 0.2, 0.2}};
  const struct {
    const char* what;
    Hover hover;
    int a, b;
    bool shift;
    Anchor expected;
  } cases[] = {
      {"first anchor only moves up", {1, 0}, 30, -20, false, {0, 0.2, 0.2, 0.2}},
      {"last anchor only moves down", {1, 2}, -30, 30, false, {1, 0.7, 0.2, 0.2}},
      {"y stays in the square", {1, 0}, 0, 500, false, {0, 0, 0.2, 0.2}},
      {"inner anchor", {2, 1}, 20, -10, false, {0.7, 0.6, 0.1, 0.1}},
      {"inner anchor stops before its neighbour", {2, 1}, 80, 0, false, {1 - 1e-7, 0.5, 0.1, 0.1}},
      {"shift keeps the longer axis", {2, 1}, 30, -10, true, {0.8, 0.5, 0.1, 0.1}},
      {"shift tie keeps x", {2, 1}, 10, -10, true, {0.6, 0.5, 0.1, 0.1}},
      {"front handle", {4, 1}, 10, -20, false, {0.5, 0.5, 0.2, 0.3}},
      {"back handle mirrors", {3, 1}, -10, 20, false, {0.5, 0.5, 0.2, 0.3}},
      {"no negative dx", {4, 1}, -50, 0, false, {0.5, 0.5, 0, 0.1}},
      {"first handle end stays in the square", {4, 0}, 0, -100, false, {0, 0, 0.2, 1}},
      {"last handle end stays in the square", {3, 2}, -100, 100, false, {1, 1, 1, 1}},
      {"inner handle cut only when both ends leave", {4, 1}, 0, -100, false, {0.5, 0.5, 0.1, 0.5}},
      {"shift snaps a mostly sideways handle flat", {4, 0}, 30, -10, true, {0, 0, 0.5, 0}},
      {"shift snaps a mostly upright handle upright", {4, 0}, 5, -40, true, {0, 0, 0, 0.6}},
  };
  for (const auto& c : cases) {
    TimeControlCurve curve = curveOf(start);
    curve.drag(c.hover, start[c.hover.index], c.a, c.b, c.shift);
    const Anchor& got = curve.anchors[c.hover.index];
    EXPECT_NEAR(got.x, c.expected.x, 1e-12) << c.what;
    EXPECT_NEAR(got.y, c.expected.y, 1e-12) << c.what;
    EXPECT_NEAR(got.dx, c.expected.dx, 1e-12) << c.what;
    EXPECT_NEAR(got.dy, c.expected.dy, 1e-12) << c.what;
  }
  // An inner handle near an edge keeps its length while its other end has room.
  TimeControlCurve curve = curveOf({{0, 0, 0.1, 0}, {0.5, 0.9, 0.1, 0.3}, {1, 1, 0.1, 0}});
  curve.drag({4, 1}, curve.anchors[1], 0, 0, false);
  EXPECT_NEAR(curve.anchors[1].dy, 0.3, 1e-12);
  // Neighbours closer than the gaps: the anchor sits between them.
  curve = curveOf({{0, 0, 0, 0}, {0.5, 0.5, 0, 0}, {0.5 + 1e-8, 0.5, 0, 0}, {0.5 + 2e-8, 0.5, 0, 0}, {1, 1, 0, 0}});
  curve.drag({2, 2}, curve.anchors[2], -40, 0, false);
  EXPECT_NEAR(curve.anchors[2].x, 0.5 + 1e-8, 1e-15);
}

TEST(TimeControlCurveTest, AddedAnchorsFindAFreeXAndDeletionKeepsTheEnds) {
  const struct {
    Anchors anchors;
    double x, y;
    Anchor added;
    int32_t index;
  } cases[] = {
      {{{0, 0, 0, 0}, {1, 1, 0, 0}}, 0.4, 0.7, {0.4, 0.7, 0.2, 0}, 1},
      {{{0, 0, 0, 0}, {0.4, 0.4, 0, 0}, {1, 1, 0, 0}}, 0.4, 2.0, {0.4 + 1e-7, 1.0, 1.0 / 6, 0}, 2},
      {{{0, 0, 0, 0}, {1, 1, 0, 0}}, 1.5, -1, {0.9999999, 0, 0.2, 0}, 1},
      {{{0, 0, 0, 0}, {0.9999999, 0.5, 0, 0}, {1, 1, 0, 0}}, 1.0, 0.5, {0.9999999 - 1e-7, 0.5, 1.0 / 6, 0}, 1},
      {{{0, 0, 0, 0}, {1, 1, 0, 0}}, -3, 0.5, {1e-7, 0.5, 0.2, 0}, 1},
  };
  for (const auto& c : cases) {
    TimeControlCurve curve = curveOf(c.anchors);
    const int32_t index = curve.addAnchor(c.x, c.y);
    ASSERT_EQ(index, c.index) << c.x;
    EXPECT_DOUBLE_EQ(curve.anchors[index].x, c.added.x) << c.x;
    EXPECT_DOUBLE_EQ(curve.anchors[index].y, c.added.y) << c.x;
    EXPECT_DOUBLE_EQ(curve.anchors[index].dx, c.added.dx) << c.x;
    EXPECT_TRUE(std::is_sorted(curve.anchors.begin(), curve.anchors.end(),
                               [](const Anchor& l, const Anchor& r) { return l.x < r.x; }));
  }
  TimeControlCurve curve = curveOf({{0, 0, 0, 0}, {0.5, 0.5, 0, 0}, {1, 1, 0, 0}});
  EXPECT_FALSE(curve.deleteAnchor(0));
  EXPECT_FALSE(curve.deleteAnchor(2));
  EXPECT_FALSE(curve.deleteAnchor(-1));
  EXPECT_TRUE(curve.deleteAnchor(1));
  EXPECT_EQ(curve.anchors.size(), 2u);
}

TEST(TimeControlCurveTest, FramesAndFractionsFollowThePlot) {
  // Object 100..200 over a plot 100 wide: one frame a pixel, clamped to the object.
  const struct {
    int32_t mx, frame;
  } seeks[] = {{10, 100}, {60, 150}, {110, 200}, {0, 100}, {300, 200}, {35, 125}};
  for (const auto& s : seeks) EXPECT_EQ(TimeControlCurve::frameAt(100, 200, 100, s.mx), s.frame) << s.mx;
  EXPECT_EQ(TimeControlCurve::frameAt(100, 200, 0, 12), 200);  // no plot: one pixel stands for the object
  EXPECT_FLOAT_EQ(TimeControlCurve::frameFraction(100, 200, 150), 0.5f);
  EXPECT_FLOAT_EQ(TimeControlCurve::frameFraction(100, 100, 100), 0.0f);
  EXPECT_FLOAT_EQ(TimeControlCurve::frameFraction(100, 200, 99), -1.0f);
  EXPECT_FLOAT_EQ(TimeControlCurve::frameFraction(100, 200, 201), -1.0f);
}

// The drawn curve is the curve the movement applies: the item's own solve on the encoded values.
class TimeCurveSamplingTest : public kvtest::RegistryTest {};

TEST_F(TimeCurveSamplingTest, TheDrawnCurveIsTheOneTheItemApplies) {
  std::vector<Effect::EffectItem*> owner;
  Effect::EffectItemNumber item(owner, L"X", 0, 0, 100, 1);
  item.setMovement(registry.findMovement(L"直線移動(時間制御)").movement.get());
  const Anchors curves[] = {
      {{0, 0, 0.6, 0}, {1, 1, 0.1, 0.5}},
      {{0, 0, 0.1, 0.4}, {0.3, 0.8, 0.2, 0}, {0.7, 0.2, 0.05, 0.3}, {1, 1, 0.4, 0}},
      {{0, 0.5, 1, 1}, {1, 0.5, 1, 1}},  // handles beyond the segment: the solve keeps x monotonic
  };
  for (const Anchors& anchors : curves) {
    TimeControlCurve curve = curveOf(anchors);
    item.timeCurve = curve.makeValues();
    for (int i = 0; i <= 40; ++i) {
      const double x = i / 40.0;
      EXPECT_NEAR(curve.valueAt(x), item.applyTimeCurve(x), 1e-9) << anchors.size() << " at " << x;
    }
    const auto samples = curve.samples();
    ASSERT_EQ(samples.size(), 34u);  // one every 3 pixels of 100, both ends
    EXPECT_FLOAT_EQ(samples.back().x, 110.0f);
  }
}

}  // namespace
