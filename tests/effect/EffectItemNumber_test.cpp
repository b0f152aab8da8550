/*
 * Tests EffectItemNumber, which stores each value as an integer in step units: the value times
 * scale, where scale is the reciprocal of the step. The fixture item has default 1.0, range 0 to
 * 1000 and step 0.01, so its scale and default are both 100. The tests cover rounding and
 * clamping, resizing the value list under a movement's point rules, writing at section points,
 * mapping frames to points, the text form and its round trip, and rejected text that leaves the
 * item as it was.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "EffectTestSupport.h"
#include "effect/EffectItemNumber.h"
#include "effect/MovementBase.h"

namespace {

using Effect::EffectItemNumber;

class NumberTest : public kvtest::RegistryTest {
 protected:
  std::vector<Effect::EffectItem*> items;
  EffectItemNumber item{items, L"拡大率", 1.0, 0.0, 1000.0, 0.01};
};

TEST_F(NumberTest, StoresStepUnitsRoundedAndClamped) {
  EXPECT_EQ(item.defaultValue, 100);
  EXPECT_EQ(item.scale, 100);
  EXPECT_EQ(item.values, std::vector<int32_t>{100});
  EXPECT_STREQ(item.movement->name, L"移動無し");
  // 2000 × 100 = 200000 exceeds the maximum 1000 × 100, so the value clamps to 100000.
  item.setValueAt(2000, 0);
  EXPECT_EQ(item.values[0], 100000);
  item.setValueAt(-3, 0);
  EXPECT_EQ(item.values[0], 0);
  item.setValueAt(5, 3);  // outside the list: nothing
  EXPECT_EQ(item.values, std::vector<int32_t>{0});
  // Additions whose scaled product overflows to infinity reach the limit on their side.
  kvtest::ObjectAt object(0, 30, {});
  // 1e308 × 100 overflows to infinity, which still clamps to the maximum.
  EXPECT_TRUE(item.addValue(EffectItemNumber::kAllPoints, object.frames(), 1e308));
  EXPECT_EQ(item.values[0], 100000);
  EXPECT_TRUE(item.addValue(0, object.frames(), -1e308));
  EXPECT_EQ(item.values[0], 0);

  // Step 0.5: halves away from zero before clamping.
  EffectItemNumber half(items, L"h", 0.0, -10.0, 10.0, 0.5);
  EXPECT_EQ(half.scale, 2);
  // 0.25 × 2 = 0.5 rounds away from zero to 1, and -0.25 rounds to -1.
  half.setValueAt(0.25, 0);
  EXPECT_EQ(half.values[0], 1);
  half.setValueAt(-0.25, 0);
  EXPECT_EQ(half.values[0], -1);
}

TEST_F(NumberTest, ResizeKeepsFirstAndLastValues) {
  item.setMovement(registry.findMovement(L"直線移動").movement.get());
  item.values = {1, 2, 3, 4};
  // Shrinking keeps the first and last values; growing repeats the last one.
  EXPECT_EQ(item.resizeValues(2), 2);
  EXPECT_EQ(item.values, (std::vector<int32_t>{1, 4}));
  EXPECT_EQ(item.resizeValues(4), 4);
  EXPECT_EQ(item.values, (std::vector<int32_t>{1, 4, 4, 4}));
  item.flags = EffectItemNumber::kTwoPoint;
  // kTwoPoint caps the count at 2, whatever count is asked for.
  EXPECT_EQ(item.resizeValues(5), 2);
  // A fixed count wins over the point count.
  item.setMovement(registry.findMovement(L"再生範囲").movement.get());
  EXPECT_EQ(item.resizeValues(7), 2);

  item.values.clear();
  // An empty list has no index to clamp to, so it throws.
  EXPECT_THROW(item.clampValueIndex(0), std::runtime_error);
}

TEST_F(NumberTest, PointWritesFollowTheIndexRules) {
  // An object spanning frames 0 to 30 with offsets 10 and 20 has points at 0, 10, 20 and 30, so
  // four values.
  kvtest::ObjectAt object(0, 30, {10, 20});
  item.setMovement(registry.findMovement(L"直線移動").movement.get());
  item.resizeValues(4);
  item.setValue(2, object.frames(), 5.0);
  EXPECT_EQ(item.values, (std::vector<int32_t>{100, 100, 500, 100}));
  item.setValue(9, object.frames(), 7.0);  // past the end: the last value
  EXPECT_EQ(item.values.back(), 700);
  item.setValue(EffectItemNumber::kAllPoints, object.frames(), 2.0);
  EXPECT_EQ(item.values, (std::vector<int32_t>{200, 200, 200, 200}));
  // Index 0 goes from 200 to 250. Index 1 goes from 200 to -300, which clamps to 0.
  EXPECT_TRUE(item.addValue(0, object.frames(), 0.5));
  EXPECT_TRUE(item.addValue(1, object.frames(), -5.0));
  EXPECT_EQ(item.values[1], 0);  // clamped at the minimum
  // Index 1 is already at the minimum, so nothing changes and addValue returns false.
  EXPECT_FALSE(item.addValue(1, object.frames(), -1.0));

  // A two-point item has no inner values: an inner point writes nothing.
  item.flags = EffectItemNumber::kTwoPoint;
  item.resizeValues(4);
  item.setValue(1, object.frames(), 9.0);
  // Resizing {250, 0, 200, 200} to two values keeps the first and last, {250, 200}.
  EXPECT_EQ(item.values, (std::vector<int32_t>{250, 200}));

  // Splitting a section inserts a value after the section's first point; map values are not clamped.
  item.flags = 0;
  item.values = {100, 300};
  EffectItemNumber::PointValueMap map{{&item, {20000.0, -1}}};
  item.insertPoint(0, &map);
  // 20000.0 × 100 = 2000000 is stored as is, above the maximum of 100000.
  EXPECT_EQ(item.values, (std::vector<int32_t>{100, 2000000, 300}));
  item.insertPoint(5);
  EXPECT_EQ(item.values, (std::vector<int32_t>{100, 2000000, 100, 300}));
  item.setPointValue(1);
  EXPECT_EQ(item.values[1], 100);
}

TEST_F(NumberTest, KnowsWhichFramesAreValuePoints) {
  // Points fall at frames 100, 110, 120 and 130; frame 115 lies between two points.
  kvtest::ObjectAt object(100, 130, {10, 20});
  item.setMovement(registry.findMovement(L"直線移動").movement.get());
  item.resizeValues(4);
  EXPECT_TRUE(item.isValuePointFrame(object.at(100)));
  EXPECT_TRUE(item.isValuePointFrame(object.at(110)));
  EXPECT_FALSE(item.isValuePointFrame(object.at(115)));
  EXPECT_TRUE(item.isValuePointFrame(object.at(130)));
  item.flags = EffectItemNumber::kTwoPoint;
  item.resizeValues(4);
  EXPECT_FALSE(item.isValuePointFrame(object.at(110)));
  EXPECT_TRUE(item.isValuePointFrame(object.at(130)));
  // With no items, every frame counts as a value point.
  EXPECT_TRUE(EffectItemNumber::isValuePointFrameAll({}, object.at(115)));
  // A two-point item has one section from 100 to 130, so 115 is at 0.5. With sections every 10
  // frames, 115 is halfway through section 1, giving 1.5.
  EXPECT_NEAR(item.getSectionPosition(object.at(100), 115), 0.5, 1e-12);
  item.flags = 0;
  EXPECT_NEAR(item.getSectionPosition(object.at(100), 115), 1.5, 1e-12);
}

TEST_F(NumberTest, TextFormRoundTrips) {
  struct Case {
    const char* text;
    const char* written;
  };
  // A step of 0.01 prints two decimals: "12.345" is 1234.5 units, which rounds to 1235 and prints
  // as "12.35".
  const Case cases[] = {
      {"12.345", "12.35"},
      {"-0.05", "0.00"},  // clamped at the minimum 0
      {"1.50,40.00,直線移動,1", "1.50,40.00,直線移動,1"},
      {"1,2,3,4,直線移動,0", "1.00,2.00,3.00,4.00,直線移動,0"},
      {"0.00,100.00,ランダム移動,4|15", "0.00,100.00,ランダム移動,4|15"},
      {"0.00,100.00,ランダム移動,4|7.25", "0.00,100.00,ランダム移動,4|7.25"},
      {"1.00,2.00,補間移動(時間制御),0|0.25,0.25,0.25,0.25", "1.00,2.00,補間移動(時間制御),0|0.25,0.25,0.25,0.25"},
      {"5.00,6.00,再生範囲,0", "5.00,6.00,再生範囲,0"},
      // Products beyond the double range go to the limit on their side.
      {"1e308", "1000.00"},
      {"-1e308,1e308,直線移動,0", "0.00,1000.00,直線移動,0"},
  };
  for (const Case& c : cases) {
    item.fromString(c.text);
    EXPECT_EQ(item.toString(), c.written) << c.text;
    // The written text, read into a clone, must give an item equal to the original.
    auto copy = item.clone();
    copy->fromString(item.toString());
    EXPECT_TRUE(copy->equals(item)) << c.text;
  }

  // A step of 1 prints no decimals.
  EffectItemNumber integer(items, L"i", 0.0, -100.0, 100.0, 1.0);
  integer.setValueAt(-5, 0);
  EXPECT_EQ(integer.toString(), "-5");
}

TEST_F(NumberTest, RejectedTextLeavesTheItemAsItWas) {
  item.fromString("1.00,2.00,3.00,直線移動,1");
  const std::string before = item.toString();
  const char* const bad[] = {
      "1.00,直線移動",            // two fields: "invalid effect parameter."
      "1.00,2.00,無い移動,0",      // "not found movement."
      "1.00,2.00,直線移動,x",      // bad flags
      "1.00,abc,直線移動,0",       // a bad value after the movement name was read
      "0.00,1.00,ランダム移動,4|z",  // a bad parameter
      "abc",
  };
  // Each bad text must throw and leave the earlier value, movement and flags unchanged.
  for (const char* text : bad) {
    EXPECT_ANY_THROW(item.fromString(text)) << text;
    EXPECT_EQ(item.toString(), before) << text;
  }
}

}  // namespace
