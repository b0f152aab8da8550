#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "EffectTestSupport.h"
#include "effect/EffectItemNumber.h"
#include "effect/MovementBase.h"
#include "system/Text.h"

namespace {

class MovementTest : public kvtest::RegistryTest {
 protected:
  std::vector<Effect::EffectItem*> items;
  Effect::EffectItemNumber item{items, L"X", 0.0, -10000.0, 10000.0, 0.01};
  Effect::EffectItemNumber partnerY{items, L"Y", 0.0, -10000.0, 10000.0, 0.01};

  // Gives the item a movement, flags and values in user units, as an edit command would.
  void set(const wchar_t* movement, uint32_t flags, const std::vector<double>& values,
           const Render::ObjectFrames& object) {
    item.setMovement(registry.findMovement(movement).movement.get());
    item.flags = flags;
    item.resizeValues(object.pointCount());
    ASSERT_EQ(item.values.size(), values.size());
    for (size_t i = 0; i < values.size(); ++i) item.setValueAt(values[i], static_cast<int32_t>(i));
  }
};

struct Case {
  const wchar_t* movement;
  uint32_t flags;
  int32_t end;
  std::vector<int32_t> sections;
  std::vector<double> values;
  double frame;
  double expected;
};

// Values worked out by hand from the movement formulas. Unlinked items measure distances on the point
// (v, v, v), so ratios of lengths are those of the values.
const Case kCases[] = {
    // No move and play range: the first value everywhere.
    {L"移動無し", 0, 20, {10}, {5}, 13, 5},
    {L"再生範囲", 0, 20, {10}, {3, 7}, 13, 3},
    // Linear: points 0, 100, 200 at frames 0, 10, 20.
    {L"直線移動", 0, 20, {10}, {0, 100, 200}, 5, 50},
    {L"直線移動", 0, 20, {10}, {0, 100, 200}, 10, 100},
    {L"直線移動", 0, 20, {10}, {0, 100, 200}, 17.5, 175},
    {L"直線移動", 0, 20, {10}, {0, 100, 200}, 20, 200},
    // Accelerate eases only the first section: Bezier 0, 0, 50, 100 at t = 0.5.
    {L"直線移動", 1, 20, {10}, {0, 100, 200}, 5, 31.25},
    {L"直線移動", 1, 20, {10}, {0, 100, 200}, 15, 150},
    // Both on one section: Bezier 0, 0, 100, 100; 50 in the middle, 10.4 at t = 0.2.
    {L"直線移動", 3, 10, {}, {0, 100}, 5, 50},
    {L"直線移動", 3, 10, {}, {0, 100}, 2, 10.4},
    // Two-point: start to end over the whole object, the boundary ignored.
    {L"直線移動", 4, 20, {10}, {0, 100}, 5, 25},
    // Teleport: the start value of the section; the end value is never shown.
    {L"瞬間移動", 0, 20, {10}, {1, 5, 9}, 9, 1},
    {L"瞬間移動", 0, 20, {10}, {1, 5, 9}, 10, 5},
    {L"瞬間移動", 0, 20, {10}, {1, 5, 9}, 20, 5},
    // Linear with time control, points 0, 10, 110: lengths 1 : 10, so section 0 takes 1/11 of the time.
    // Frame 1: D = 0.05 x 110 = 5.5 -> 5.5. Frame 2: D = 11 -> section 1 at 1/100 -> 11.
    {L"直線移動(時間制御)", 0, 20, {10}, {0, 10, 110}, 1, 5.5},
    {L"直線移動(時間制御)", 0, 20, {10}, {0, 10, 110}, 2, 11},
    {L"直線移動(時間制御)", 0, 20, {10}, {0, 10, 110}, 20, 110},
    // Interpolation over one section, 0 to 3, no easing: phantoms -2 and 5, tangents B1 0.8 and B2 2.2; time warp
    // c1 0.375, c2 0.625. t = 0.2: Q = 0.212 -> 0.5782654464. t = 0.5: Q = 0.5 -> 1.5.
    {L"補間移動", 0, 10, {}, {0, 3}, 2, 0.5782654464},
    {L"補間移動", 0, 10, {}, {0, 3}, 5, 1.5},
    // Both easings: the end points repeat, B1 0 and B2 3: 9Q^2 - 6Q^3 at Q = 0.212.
    {L"補間移動", 3, 10, {}, {0, 3}, 2, 0.347327232},
    // Points 0, 10, 30 at frames 0, 10, 30: in section 0 the phantom is 0, R 0, S 10, U 20 -> B1 0,
    // B2 10 - 400/90; G = F = 10, H = 20 -> c1 0.375, c2 0.75; t = 0.5 -> Q = 0.546875.
    {L"補間移動", 0, 30, {10}, {0, 10, 30}, 5, 3.8941701253255208},
    // Interpolation with time control, 0 to 3: phantoms -2 and 5, c1 0.4, c2 0.6; t = 0.2 -> Q = 0.2192.
    {L"補間移動(時間制御)", 0, 10, {}, {0, 3}, 2, 0.5999288377344},
    // Random, 0 to 100, period 15, link position 0: frame 30 is step 2 exactly (r(2) = 0.046661585...);
    // frame 37 lies 7/15 of the way to step 3.
    {L"ランダム移動", 4, 100, {}, {0, 100}, 30, 4.666158556938171},
    {L"ランダム移動", 4, 100, {}, {0, 100}, 37, 23.283707334741152},
};

TEST_F(MovementTest, ValueAtFrameMatchesHandWorkedTable) {
  for (const Case& c : kCases) {
    kvtest::ObjectAt object(0, c.end, c.sections);
    set(c.movement, c.flags, c.values, object.frames());
    const std::string label =
        System::wideToUtf8(c.movement) + " flags " + std::to_string(c.flags) + " frame " + std::to_string(c.frame);
    EXPECT_NEAR(item.getValue(object.at(c.frame)), c.expected, 1e-9) << label;
    EXPECT_NEAR(item.getValueAt(object.at(0), c.frame), c.expected, 1e-9) << label;
  }
}

TEST_F(MovementTest, TimeCurveShapesTheTimeControlledMoves) {
  // x control points 0, 1/3, 2/3, 1 make x linear in t, so the curve is y = t^3.
  kvtest::ObjectAt object(0, 20, {10});
  set(L"直線移動(時間制御)", 0, {0, 10, 110}, object.frames());
  item.timeCurve = {1.0 / 3.0, 0.0, 1.0 / 3.0, 1.0};
  EXPECT_NEAR(item.applyTimeCurve(0.5), 0.125, 1e-9);
  // progress 0.5 -> q 0.125 -> D = 13.75 -> section 1 at 3.75/100.
  EXPECT_NEAR(item.getValue(object.at(10)), 13.75, 1e-9);
  EXPECT_EQ(item.movement->getSectionIndex(item, object.at(10).position), 1);

  // Anchors (X, Y, H, V): (0, 0) and (1, 1) with handles on the points: a straight line; beyond the last
  // anchor, its Y.
  item.timeCurve = {0, 0, 0, 0, 0.5, 0.8, 0, 0, 1, 1, 0, 0};
  EXPECT_NEAR(item.applyTimeCurve(0.25), 0.4, 1e-5);
  EXPECT_NEAR(item.applyTimeCurve(0.75), 0.9, 1e-5);
  EXPECT_DOUBLE_EQ(item.applyTimeCurve(1.5), 1.0);
  // A count that is not a multiple of four, or a movement without time control, leaves progress alone.
  item.timeCurve = {0.1, 0.2, 0.3, 0.4, 0.5};
  EXPECT_DOUBLE_EQ(item.applyTimeCurve(0.3), 0.3);
  item.setMovement(registry.findMovement(L"直線移動").movement.get());
  item.timeCurve = {1.0 / 3.0, 0.0, 1.0 / 3.0, 1.0};
  EXPECT_DOUBLE_EQ(item.applyTimeCurve(0.5), 0.5);
}

TEST_F(MovementTest, LinkedItemsMeasureOneSpacePathAndRandomizeApart) {
  auto link = Effect::makeLinkedItems({&item, &partnerY});
  kvtest::ObjectAt object(0, 20, {10});
  // X moves 0, 0, 30 while Y moves 0, 40, 40: section lengths 40 and 30 on the (x, y, x) path -> 40 : 30*sqrt(2).
  set(L"直線移動(時間制御)", 0, {0, 0, 30}, object.frames());
  partnerY.setMovement(item.movement);
  partnerY.resizeValues(3);
  partnerY.setValueAt(0, 0);
  partnerY.setValueAt(40, 1);
  partnerY.setValueAt(40, 2);
  const double first = 40.0;
  const double second = std::hypot(30.0, 0.0, 30.0);
  // At progress 0.75 the distance walked is 0.75 (first + second).
  const double walked = 0.75 * (first + second) - first;
  EXPECT_NEAR(item.getValue(object.at(15)), 30.0 * walked / second, 1e-9);
  // A partner with other flags stands in as the item itself.
  partnerY.flags = 1;
  EXPECT_NEAR(item.getValue(object.at(15)), 22.5, 1e-9);

  // Random: the same frame gives the same value; linked X and Y sample apart (link positions 0 and 1).
  kvtest::ObjectAt whole(0, 100, {});
  set(L"ランダム移動", 4, {0, 100}, whole.frames());
  partnerY.setMovement(item.movement);
  partnerY.flags = 4;
  partnerY.resizeValues(2);
  partnerY.setValueAt(0, 0);
  partnerY.setValueAt(100, 1);
  EXPECT_NEAR(item.getValue(whole.at(37)), 23.283707334741152, 1e-9);
  EXPECT_NEAR(partnerY.getValue(whole.at(37)), 43.689100527623204, 1e-9);
  EXPECT_EQ(item.getValue(whole.at(37)), item.getValue(whole.at(37)));
  // A period below 1 means a new sample every frame.
  item.params = {0.0};
  EXPECT_NEAR(item.getValue(whole.at(5)), 36.020976305007935, 1e-9);
  // A period read from a file may be any number: NaN means 1, and one beyond any length never reaches step 1.
  item.params = {std::nan("")};
  EXPECT_NEAR(item.getValue(whole.at(5)), 36.020976305007935, 1e-9);
  item.params = {15.0};
  const double start = item.getValue(whole.at(0));
  item.params = {1e300};
  EXPECT_NEAR(item.getValue(whole.at(50)), start, 1e-6);
}

TEST_F(MovementTest, MovementSettingsAndAnchors) {
  kvtest::ObjectAt object(0, 20, {10});
  set(L"瞬間移動", 0, {1, 5, 9}, object.frames());
  EXPECT_TRUE(item.movement->hasPointAnchor(item, 1));
  EXPECT_FALSE(item.movement->hasPointAnchor(item, 2));
  EXPECT_FALSE(registry.findMovement(L"ランダム移動").movement->hasMovementPath(item));
  EXPECT_TRUE(registry.findMovement(L"直線移動").movement->hasMovementPath(item));

  // Menus list every movement but the play range, in registration order.
  std::vector<std::wstring> names;
  for (auto* entry : registry.getMovementList()) names.push_back(entry->getName());
  EXPECT_EQ(names, (std::vector<std::wstring>{L"移動無し", L"直線移動", L"直線移動(時間制御)", L"補間移動",
                                              L"補間移動(時間制御)", L"ランダム移動", L"瞬間移動"}));
  // applyMovement makes the flags follow the movement: random is always two-point with period 15.
  item.setMovement(registry.findMovement(L"ランダム移動").movement.get());
  item.applyMovement(object.frames());
  EXPECT_EQ(item.flags, Effect::EffectItemNumber::kTwoPoint);
  EXPECT_EQ(item.values.size(), 2u);
  EXPECT_EQ(item.params, std::vector<double>{15.0});
  // Interpolation eases both ends by default and keeps a value per point.
  item.setMovement(registry.findMovement(L"補間移動").movement.get());
  item.applyMovement(object.frames());
  EXPECT_EQ(item.flags, 3u);
  EXPECT_EQ(item.values.size(), 3u);
}

}  // namespace
