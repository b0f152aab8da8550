#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "component/setting/GaugeScale.h"
#include "component/setting/SectionState.h"
#include "component/setting/SettingHeaderGaugeControl.h"
#include "component/setting/SettingScroll.h"

namespace {

using Component::GaugeScale;
using Component::SectionState;
using Component::SettingScroll;

Render::ObjectFrames frames(int32_t start, int32_t end, const std::vector<int32_t>& offsets) {
  return {start, end, offsets};
}

}  // namespace

TEST(SettingViewMath, SectionStateFollowsTheNearestPointOfTheFrame) {
  struct Case {
    int32_t start, end;
    std::vector<int32_t> offsets;
    int32_t frame, mode;
    SectionState expected;  // sectionCount, shownPoint, nearestPoint
  };
  const std::vector<Case> cases = {
      // One section: past the middle the end point is nearer; mode 2 keeps showing the section's start.
      {0, 100, {}, 50, 0, {1, 0, 0}},  // exactly on the middle stays on the start (strict comparison)
      {0, 100, {}, 51, 0, {1, 1, 1}},
      {0, 100, {}, 51, 1, {1, 1, 1}},
      {0, 100, {}, 51, 2, {1, 0, 1}},
      // Three sections at 100+10 and 100+30; the last one's distance ends at E, not E + 1.
      {100, 199, {10, 30}, 105, 0, {3, 0, 0}},
      {100, 199, {10, 30}, 106, 0, {3, 1, 1}},
      {100, 199, {10, 30}, 110, 0, {3, 1, 1}},
      {100, 199, {10, 30}, 120, 0, {3, 1, 1}},
      {100, 199, {10, 30}, 121, 2, {3, 1, 2}},
      {100, 199, {10, 30}, 164, 0, {3, 2, 2}},
      {100, 199, {10, 30}, 165, 0, {3, 3, 3}},
      // Frames outside the object: the first or the last section.
      {100, 199, {10, 30}, 50, 0, {3, 0, 0}},
      {100, 199, {10, 30}, 400, 2, {3, 2, 3}},
  };
  for (const Case& c : cases) {
    const SectionState got = SectionState::at(frames(c.start, c.end, c.offsets), c.frame, c.mode);
    EXPECT_EQ(got.sectionCount, c.expected.sectionCount) << "frame " << c.frame << " mode " << c.mode;
    EXPECT_EQ(got.shownPoint, c.expected.shownPoint) << "frame " << c.frame << " mode " << c.mode;
    EXPECT_EQ(got.nearestPoint, c.expected.nearestPoint) << "frame " << c.frame << " mode " << c.mode;
  }
}

TEST(SettingViewMath, GaugePositionsAndFramesConvertBothWays) {
  // 11 frames (0..10) over a bar of 101 pixels that starts 12 pixels into the gauge: 10 pixels a frame.
  const std::vector<int32_t> offsets = {5};
  const GaugeScale gauge(frames(0, 10, offsets), 101, 12);
  EXPECT_EQ(gauge.px(0), 0);
  EXPECT_EQ(gauge.px(5), 50);
  EXPECT_EQ(gauge.px(10), 100);
  EXPECT_EQ(gauge.px(11), -1);  // the end point is no frame of the bar...
  EXPECT_EQ(gauge.pointX(2), 100);  // ...and is drawn on its last pixel
  EXPECT_EQ(gauge.point(2), 11);
  EXPECT_EQ(gauge.frameAt(12 + 50), 5);
  EXPECT_EQ(gauge.frameAt(12 + 54), 5);  // rounded to the nearest frame
  EXPECT_EQ(gauge.frameAt(12 + 55), 6);
  EXPECT_TRUE(gauge.canConvert());
  // Without steps every position is the start.
  EXPECT_FALSE(GaugeScale(frames(7, 7, {}), 101, 12).canConvert());
  EXPECT_EQ(GaugeScale(frames(7, 7, {}), 101, 12).frameAt(80), 7);
  EXPECT_FALSE(GaugeScale(frames(0, 10, {}), 1, 12).canConvert());
}

TEST(SettingViewMath, TheNearestPointWithinEightPixelsIsHit) {
  struct Case {
    int32_t end, width;
    std::vector<int32_t> offsets;
    int32_t x;  // in bar pixels
    int32_t expected;
  };
  const std::vector<Case> cases = {
      {10, 101, {5}, 49, 1},
      {10, 101, {5}, 58, 1},
      {10, 101, {5}, 59, -1},
      {10, 101, {5}, 75, -1},
      {10, 101, {5}, -8, 0},
      {10, 101, {5}, 100, 2},
      {10, 101, {5}, 104, 2},
      // A wide bar over two frames: the end point, one frame past the last, is hit on its pixel.
      {1, 1001, {}, 995, 1},
      {1, 1001, {}, 1000, 1},
      {1, 1001, {}, 5, 0},
      // Two points on one pixel: the earlier wins.
      {100, 11, {50, 51}, 5, 1},
  };
  for (const Case& c : cases) {
    const GaugeScale gauge(frames(0, c.end, c.offsets), c.width, 12);
    EXPECT_EQ(gauge.hitTestPoint(12 + c.x), c.expected) << "end " << c.end << " width " << c.width << " x " << c.x;
  }
  EXPECT_EQ(GaugeScale(frames(0, 10, {}), 0, 12).hitTestPoint(12), -1);
}

TEST(SettingViewMath, TimeTextsShowMinutesSecondsAndTruncatedHundredths) {
  struct Case {
    double seconds;
    std::wstring text;
  };
  for (const Case& c : {Case{0.0, L"00:00.00"}, Case{61.5, L"01:01.50"}, Case{-1.259, L"-00:01.25"},
                        Case{3723.456, L"62:03.45"}}) {
    EXPECT_EQ(Control::SettingHeaderGaugeControl::minuteText(c.seconds), c.text) << c.seconds;
  }
}

TEST(SettingViewMath, ScrollingKeepsAMarginBelowTheLastBlock) {
  struct Case {
    int32_t pos, total, height;
    SettingScroll expected;  // position, minimum, maximum, viewStart, viewEnd
  };
  // Header 24, rows of 24: the margin is an eighth of the window, kept within 24 .. 96.
  const std::vector<Case> cases = {
      {300, 1000, 500, {300, 0, 1062, 300, 776}},
      {1000, 1000, 500, {586, 0, 1062, 586, 1062}},
      {-5, 1000, 500, {0, 0, 1062, 0, 476}},
      {0, 1000, 100, {0, 0, 1024, 0, 76}},      // margin of one row at least
      {0, 1000, 1000, {0, 0, 1096, 0, 976}},    // four rows at most
      {50, 100, 500, {0, 0, 162, 0, 476}},      // a window taller than its blocks does not scroll
  };
  for (const Case& c : cases) {
    const SettingScroll got = SettingScroll::compute(c.pos, c.total, c.height, 24, 24);
    EXPECT_EQ(got.position, c.expected.position) << c.pos << "/" << c.total << "/" << c.height;
    EXPECT_EQ(got.minimum, c.expected.minimum);
    EXPECT_EQ(got.maximum, c.expected.maximum);
    EXPECT_EQ(got.viewStart, c.expected.viewStart);
    EXPECT_EQ(got.viewEnd, c.expected.viewEnd);
  }
}
