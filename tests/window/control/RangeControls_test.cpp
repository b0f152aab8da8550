#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "window/control/ControlTest.h"
#include "window/control/EditControl.h"
#include "window/control/EditScrollBarControl.h"
#include "window/control/IconShape.h"
#include "window/control/ScrollBarControl.h"
#include "window/control/TrackBarControl.h"
#include "window/control/ZoomGaugeControl.h"

namespace {

class RangeControlsTest : public kvtest::ControlFixture {
 protected:
  // A vertical bar at (700, 100), 20 x 200, range 0-999, that records and applies what it is asked.
  std::unique_ptr<Control::ScrollBarControl> makeBar(int viewStart, int viewEnd) {
    auto bar = std::make_unique<Control::ScrollBarControl>(*area, 700, 100, 20);
    bar->specH = 200;
    bar->updateRect();
    bar->procMove();
    bar->minimum = 0;
    bar->maximum = 999;
    bar->setViewRange(viewStart, viewEnd);
    bar->onScroll = [this](Control::ScrollBarControl& b, int start) {
      requests.push_back(start);
      b.setViewRange(start, start + (b.viewEnd - b.viewStart));
    };
    return bar;
  }
  std::vector<int> requests;
};

}  // namespace

TEST_F(RangeControlsTest, AViewOverTheWholeRangeFillsTheTrackAndScrollsNowhere) {
  auto bar = makeBar(0, 999);
  EXPECT_FLOAT_EQ(bar->thumbStart, -3.0f);
  EXPECT_FLOAT_EQ(bar->thumbEnd, static_cast<float>(bar->trackLength) + 3.0f);
  input->move(710, 200);
  input->click(710, 200);  // on the thumb
  input->wheel(710, 200, -120);
  input->move(710, 103);
  input->click(710, 103);  // the back arrow
  input->move(710, 297);
  input->click(710, 297);  // the forward arrow
  EXPECT_TRUE(requests.empty());
}

TEST_F(RangeControlsTest, RequestsAreClampedToTheRangeAndStopAtItsEnd) {
  auto bar = makeBar(0, 99);
  bar->wheelStep = 30;
  struct Case {
    const char* what;
    int x, y, wheel;
    int expectedStart;
  };
  // The arrows are min(20, 200 / 2 - 3) = 20 long; the thumb covers the first tenth of the 160-pixel track.
  const Case cases[] = {
      {"page forward below the thumb: the last line in view becomes the first", 710, 250, 0, 99},
      {"page back above the thumb", 710, 125, 0, 0},
      {"wheel down one step", 710, 200, -120, 30},
      {"forward arrow", 710, 295, 0, 60},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    requests.clear();
    input->move(c.x, c.y);
    if (c.wheel) input->wheel(c.x, c.y, c.wheel);
    else input->click(c.x, c.y);
    input->move(500, 500);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0], c.expectedStart);
  }
  bar->setViewRange(900, 999);
  requests.clear();
  input->move(710, 295);
  input->click(710, 295);
  EXPECT_TRUE(requests.empty());  // at the end the forward arrow asks nothing
  bar->requestScroll(2000);
  bar->requestScroll(-50);
  EXPECT_EQ(requests, std::vector<int>{0});
}

TEST_F(RangeControlsTest, RangesReachingTheEndsOfTheIntegersKeepTheirThumbAndClampTheirRequests) {
  constexpr int kMin = std::numeric_limits<int>::min(), kMax = std::numeric_limits<int>::max();
  auto bar = makeBar(0, 999);
  struct Case {
    const char* what;
    int minimum, maximum, start, end;
    float startRatio, endRatio;
  };
  const Case cases[] = {
      {"the last frames of a timeline", 0, kMax, kMax - 600, kMax, 1.0f - 601.0f / 2147483648.0f, 1.0f},
      {"the whole int range", kMin, kMax, kMin, kMax, 0.0f, 1.0f},
      {"the middle of the whole int range", kMin, kMax, -1, 0, 0.5f, 0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    bar->minimum = c.minimum;
    bar->maximum = c.maximum;
    bar->setViewRange(c.start, c.end);
    EXPECT_FLOAT_EQ(bar->thumbStartRatio, c.startRatio);
    EXPECT_FLOAT_EQ(bar->thumbEndRatio, c.endRatio);
  }

  // Steps past either end of the ints are clamped like any other: at the ends they ask nothing.
  bar->wheelStep = 100;
  bar->minimum = 0;
  bar->maximum = kMax;
  bar->setViewRange(kMax - 10, kMax);
  requests.clear();
  input->move(710, 200);
  input->wheel(710, 200, -120);
  input->move(710, 295);
  input->click(710, 295);  // the forward arrow
  bar->minimum = kMin;
  bar->setViewRange(kMin, kMin + 10);
  input->move(710, 105);
  input->click(710, 105);  // the back arrow
  input->move(500, 500);
  EXPECT_TRUE(requests.empty());

  // A thumb dragged over the whole int range moves by its width, not by a wrapped one.
  bar->setViewRange(-1000, 1000);
  const int thumbY = bar->thumb.area.top + bar->thumb.area.height / 2;
  input->move(710, thumbY);
  input->press(710, thumbY);
  input->move(710, thumbY + 10);
  input->release(710, thumbY + 10);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0], -1000 + static_cast<int>(4294967295.0 * 10 / bar->trackLength));
}

TEST_F(RangeControlsTest, OrientationAndArrowsFollowTheLayout) {
  auto vertical = makeBar(0, 99);
  EXPECT_TRUE(vertical->vertical);
  EXPECT_EQ(vertical->backButton->icon.triangle, Control::IconTriangleUpShape.triangle);
  EXPECT_EQ(vertical->forwardButton->icon.triangle, Control::IconTriangleDownShape.triangle);
  Control::ScrollBarControl horizontal(*vertical, 0, 0, 0, 20);
  EXPECT_FALSE(horizontal.vertical);
  EXPECT_EQ(horizontal.backButton->icon.triangle, Control::IconTriangleLeftShape.triangle);
  EXPECT_EQ(horizontal.forwardButton->icon.triangle, Control::IconPlayShape.triangle);
  Control::ScrollBarControl tall(*vertical, 0, 0, 10, 50);
  EXPECT_TRUE(tall.vertical);
  EXPECT_EQ(tall.backButton->icon.triangle, nullptr);
}

TEST_F(RangeControlsTest, DraggingTheThumbTheWholeTrackMovesByTheRangeWidth) {
  auto bar = makeBar(0, 99);
  const int track = bar->trackLength;
  const int thumbY = bar->thumb.area.top + 5;
  input->move(710, thumbY);
  input->press(710, thumbY);
  input->move(710, thumbY + track / 2);
  input->move(710, thumbY + track);
  input->release(710, thumbY + track);
  ASSERT_FALSE(requests.empty());
  // dragStart + (maximum - minimum): clamped to the last view start the range allows.
  EXPECT_EQ(requests.back(), 900);
  EXPECT_EQ(requests.front(), (999 * (track / 2)) / track);
}

TEST_F(RangeControlsTest, AnEditScrollBarFollowsItsEditAndScrollsIt) {
  Control::EditControl edit(*area, 100, 200);
  edit.specY = 100;
  edit.specH = 60;
  edit.updateRect();
  Control::EditScrollBarControl bar(edit, 300, 20);
  bar.specY = 100;
  bar.specH = 60;
  bar.updateRect();
  bar.procMove();
  const int line = static_cast<int>(std::ceil(edit.textFormat->getHeight()));
  EXPECT_EQ(bar.wheelStep, 2 * line);
  for (int i = 0; i < 20; ++i) edit.text += L"line\n";
  edit.updateTextLayout();
  edit.updateScroll();
  // The range is the text and one line, or a quarter of the box when that is less.
  EXPECT_EQ(bar.maximum, std::min(60 / 4, line) + edit.textHeight);
  EXPECT_EQ(bar.viewEnd - bar.viewStart, 52);
  bar.onScroll(bar, 40);
  EXPECT_EQ(edit.scrollY, 40);
  EXPECT_EQ(bar.viewStart, 40);

  // Typing past the bottom scrolls the box to keep the caret in view, and the thumb follows.
  edit.caret = static_cast<int>(edit.text.size());
  edit.takeFocus();
  edit.procChar(U'x');
  EXPECT_GT(edit.scrollY, 40);
  EXPECT_EQ(bar.viewStart, edit.scrollY);

  // A box of 8 pixels or less has the range 0..0.
  edit.specH = 8;
  edit.updateRect();
  bar.sync();
  EXPECT_EQ(bar.minimum, 0);
  EXPECT_EQ(bar.maximum, 0);
}

TEST_F(RangeControlsTest, AnEditScrollBarMeasuresTheWholeBoxWhenItIsPartlyOutOfView) {
  // A box 60 pixels high whose top lies 0, 30 or 55 pixels above the bottom of the area (560): the rest is
  // clipped away, as when a text item is scrolled partly out of the setting window.
  for (const int shown : {60, 30, 5}) {
    SCOPED_TRACE(shown);
    Control::EditControl edit(*area, 100, 200);
    edit.specY = 560 - shown;
    edit.specH = 60;
    edit.updateRect();
    ASSERT_EQ(edit.visibleRect.height, shown);
    Control::EditScrollBarControl bar(edit, 300, 20);
    for (int i = 0; i < 20; ++i) edit.text += L"line\n";
    edit.updateTextLayout();
    bar.sync();
    const int line = static_cast<int>(std::ceil(edit.textFormat->getHeight()));
    EXPECT_EQ(bar.maximum, std::min(60 / 4, line) + edit.textHeight);
    EXPECT_EQ(bar.viewEnd - bar.viewStart, 52);
  }
}

TEST_F(RangeControlsTest, ATrackBarPressJumpsAndDragsOnWithoutASecondPress) {
  Control::TrackBarControl bar(*area, 100, 400, 400, 24);
  std::vector<int> seeks;
  bar.onSeek = [&](Control::TrackBarControl& b, int position) {
    seeks.push_back(position);
    b.setPosition(position);
  };
  bar.setLimits(0, 1000);
  bar.setPosition(0);
  const int x = 100 + static_cast<int>(bar.thumbInset) + bar.trackLength / 2;
  input->move(x, 410);
  input->press(x, 410);
  ASSERT_EQ(seeks.size(), 1u);
  EXPECT_NEAR(seeks[0], 500, 3);
  input->move(x + bar.trackLength / 4, 410);
  input->release(x + bar.trackLength / 4, 410);
  ASSERT_GE(seeks.size(), 2u);
  EXPECT_NEAR(seeks.back(), 750, 5);

  // An empty callback is a programming error that the user's action reveals.
  Control::TrackBarControl unbound(*area, 100, 450, 400, 24);
  unbound.setLimits(0, 10);
  EXPECT_THROW(unbound.requestSeek(5), std::bad_function_call);
}

// A thumb is placed by its bar's full rectangle, but hit only where the bar is seen.
TEST_F(RangeControlsTest, AThumbIsHitOnlyWhereItsBarIsSeen) {
  // Rows clipped below a header 100 pixels high; both bars reach up under it.
  Window::Rect clip{0, 100, 800, 460}, bounds{0, 0, 800, 560};
  Window::ControlArea rows(100, &clip, &bounds);
  Control::ScrollBarControl scroll(rows, 700, 60, 20);
  scroll.specH = 200;
  scroll.updateRect();
  scroll.procMove();
  scroll.minimum = 0;
  scroll.maximum = 999;
  scroll.setViewRange(0, 299);
  Control::TrackBarControl track(rows, 100, 90, 400, 24);
  track.setLimits(0, 1000);
  track.setPosition(0);
  for (const Window::WindowMouse* thumb : std::vector<const Window::WindowMouse*>{&scroll.thumb, &track.thumb}) {
    const Window::Rect& r = *thumb->rect;
    ASSERT_LT(r.top, 98);
    ASSERT_GT(r.top + r.height, 102);
    const int x = r.left + r.width / 2;
    EXPECT_NE(mouse().hitTest(x, 98), thumb);  // under the header
    EXPECT_EQ(mouse().hitTest(x, 101), thumb);
  }
}

TEST_F(RangeControlsTest, ATrackRangeShowsOnlyWithDistinctEnds) {
  Control::TrackBarControl bar(*area, 100, 400, 400, 24);
  bar.onSeek = [](Control::TrackBarControl&, int) {};
  bar.setLimits(0, 99);
  bar.setPosition(0);
  bar.setRange(50, 50);
  bar.procPaint();
  const int middle = 100 + static_cast<int>(bar.rangeStartX) + 2;
  EXPECT_NE(rgb(pixel(middle, 402)), 0x3d6fb0u);  // TrackBarRange
  bar.setRange(20, 60);
  bar.procPaint();
  EXPECT_EQ(rgb(pixel(100 + static_cast<int>((bar.rangeStartX + bar.rangeEndX) / 2), 402)), 0x3d6fb0u);
}

TEST_F(RangeControlsTest, TheZoomGaugeStepsByTheWheelAndPicksByX) {
  Control::ZoomGaugeControl gauge(*area, 100, 500, 270, 20);
  std::vector<int> zooms;
  gauge.onZoom = [&](Control::ZoomGaugeControl& g, Edit::FrameZoom& record) {
    zooms.push_back(record.value);
    g.zoom = record.value;
  };
  EXPECT_EQ(gauge.stepCount, 26);
  EXPECT_EQ(gauge.stepWidth, 10);
  EXPECT_EQ(gauge.margin, 5);
  gauge.zoom = 10000;
  input->move(200, 510);
  input->wheel(200, 510, -120);
  EXPECT_EQ(zooms, std::vector<int>{7500});
  gauge.zoom = 20;
  input->wheel(200, 510, -120);
  EXPECT_EQ(zooms.size(), 1u);  // the smallest step asks nothing
  input->press(100 + 5 + 35, 510);  // (35 / 10) + 1 = step 4
  EXPECT_EQ(zooms.back(), 75);
  input->move(100 + 5 + 265, 510);  // dragging to the far end
  input->release(100 + 5 + 265, 510);
  EXPECT_EQ(zooms.back(), 100000);
}
