#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "edit/FrameRate.h"
#include "system/IniFile.h"
#include "system/Service.h"
#include "system/SettingService.h"

namespace {

using Pair = std::pair<int32_t, int32_t>;

// The system configuration's "FrameRate" section, replaced by the test's entries (in this order).
class FrameRateTest : public ::testing::Test {
 public:
  void presets(const std::vector<std::pair<std::string, std::string>>& entries) {
    System::IniFile::KeyMap& section = settings->getSystemStore().createSection("FrameRate");
    section.clear();
    for (const auto& [key, value] : entries) settings->getSystemStore().getValue("FrameRate", key).text = value;
  }
  static Pair fromFps(double fps) {
    const Edit::FrameRate::Ratio ratio = Edit::FrameRate::fromFps(fps);
    return {ratio.rate, ratio.scale};
  }
  System::ServiceRef<Setting::SettingService> settings;
};

TEST_F(FrameRateTest, PresetsAreSearchedInFileOrderAndBadEntriesSkipped) {
  presets({{"abc", "30/1"},            // key is no number
           {"12", "x30"},              // value begins with a letter
           {"25", "25/0"},             // no frame rate
           {"23.98", "24000/1001"},    // first of two entries for one pair
           {"23.976", "24000/1001"},
           {"29.97", "30000/1001"},
           {"60", "60"},               // rate alone: scale 1
           {" 50", "50/1"},
           {"100", "200/2"}});
  EXPECT_DOUBLE_EQ(Edit::FrameRate::toFps(24000, 1001), 23.98);
  EXPECT_EQ(fromFps(23.976), Pair(24000, 1001));
  EXPECT_DOUBLE_EQ(Edit::FrameRate::toFps(30000, 1001), 29.97);
  EXPECT_EQ(fromFps(29.97), Pair(30000, 1001));
  EXPECT_DOUBLE_EQ(Edit::FrameRate::toFps(60, 1), 60.0);
  EXPECT_EQ(fromFps(50), Pair(50, 1));
  EXPECT_EQ(fromFps(100), Pair(200, 2));
  EXPECT_DOUBLE_EQ(Edit::FrameRate::toFps(100, 1), 100.0);  // no entry gives 100/1: plain arithmetic
  EXPECT_EQ(fromFps(12), Pair(12, 1));
  EXPECT_EQ(fromFps(25), Pair(25, 1));
}

TEST_F(FrameRateTest, WithoutPresetsTheArithmeticReducesByTens) {
  presets({});
  const struct {
    double fps;
    Pair expected;
  } cases[] = {{29.97, {2997, 100}}, {30, {30, 1}},    {23.976, {23976, 1000}}, {0.5, {5, 10}},
               {12.345, {12345, 1000}}, {1e-7, {0, 1}}, {-30, {-30, 1}}};
  for (const auto& c : cases) EXPECT_EQ(fromFps(c.fps), c.expected) << c.fps;
  EXPECT_DOUBLE_EQ(Edit::FrameRate::toFps(30000, 1001), 30000.0 / 1001);
  // Numbers no pair can hold end at the nearest one instead of overflowing.
  EXPECT_EQ(fromFps(1e30), Pair(std::numeric_limits<int32_t>::max(), 1));
  EXPECT_EQ(fromFps(std::nan("")), Pair(0, 1));
}

}  // namespace
