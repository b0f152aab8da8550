/*
 * Checks PreviewView's placement and zoom arithmetic without a window. place and rectOf decide
 * where a w x h picture sits in the area at a zoom. The other helpers clamp and re-centre scroll
 * starts, derive the fitted percent, and turn drags, zoom-list steps and wheel notches into a new
 * zoom or frame.
 */
#include "component/editor/PreviewView.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/LogCapture.h"

namespace {

using Component::DisplayRect;
using Component::PicturePlacement;
using Component::PreviewView;

TEST(PreviewViewTest, ThePictureFitsCentresOrScrolls) {
  struct Case {
    const char* name;
    uint32_t w, h;
    int32_t areaWidth, areaHeight, zoom, scrollX, scrollY;
    bool scrolls;
    int32_t contentWidth, contentHeight;
    DisplayRect rect;
  } cases[] = {
      {"fit, wider than the area", 1920, 1080, 1000, 1000, 0, 0, 0, false, 0, 0, {0, 218.75f, 1000, 781.25f}},
      {"fit, taller than the area", 1080, 1920, 1000, 1000, -3, 0, 0, false, 0, 0, {218.75f, 0, 781.25f, 1000}},
      {"fit never scrolls", 1920, 1080, 100, 50, 0, 40, 40, false, 0, 0, {5.5555573f, 0, 94.444443f, 50}},
      {"half size centred on whole pixels", 1920, 1080, 1000, 1000, 50, 7, 7, false, 0, 0, {20, 230, 980, 770}},
      {"odd margins round towards zero", 3, 3, 10, 10, 100, 0, 0, false, 0, 0, {3, 3, 6, 6}},
      {"larger on both axes: the bars place it", 1920, 1080, 1000, 1000, 100, 460, 40, true, 1920, 1080,
       {-460, -40, 1460, 1040}},
      {"larger across only: centred down", 1920, 500, 1000, 1000, 100, 100, 0, true, 1920, 500, {-100, 250, 1820, 750}},
      {"a window squeezed below its strips", 1920, 1080, -20, -5, 0, 0, 0, false, 0, 0, {0, 0, 0, 0}},
      {"a huge window", 1920, 1080, 10000, 10000, 100, 0, 0, false, 0, 0, {4040, 4460, 5960, 5540}},
      {"a zoom beyond the largest shows at it", 1920, 1080, 1000, 1000, 2000000000, 0, 0, true, 76800, 43200,
       {0, 0, 76800, 43200}},
      {"no picture", 0, 0, 1000, 1000, 100, 0, 0, false, 0, 0, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    // A zoom of 0 or below fits the picture: 1920 x 1080 in 1000 x 1000 scales by 1000 / 1920 to
    // 562.5 high, with its top at 218.75. At a set zoom, a picture that fits is centred on whole
    // pixels and ignores the scroll, so 3 x 3 at 100 % in 10 x 10 sits at 3..6. A picture larger
    // on either axis scrolls: its content is the zoomed size, its offset is the negated scroll
    // start, and the axis that fits stays centred. Zooms stop at 4000 %, giving 76800 x 43200.
    const PicturePlacement p = PreviewView::place(c.w, c.h, c.areaWidth, c.areaHeight, c.zoom);
    EXPECT_EQ(p.scrolls, c.scrolls) << c.name;
    EXPECT_EQ(p.contentWidth, c.contentWidth) << c.name;
    EXPECT_EQ(p.contentHeight, c.contentHeight) << c.name;
    const DisplayRect r = PreviewView::rectOf(p, c.scrollX, c.scrollY);
    EXPECT_FLOAT_EQ(r.left, c.rect.left) << c.name;
    EXPECT_FLOAT_EQ(r.top, c.rect.top) << c.name;
    EXPECT_FLOAT_EQ(r.right, c.rect.right) << c.name;
    EXPECT_FLOAT_EQ(r.bottom, c.rect.bottom) << c.name;
  }
}

TEST(PreviewViewTest, ScrollStartsStayInTheRangeAndCentresAreKept) {
  struct Case {
    int32_t start, page, minimum, maximum, expected;
  } starts[] = {{500, 980, 0, 1920, 500}, {1500, 980, 0, 1920, 940}, {-30, 980, 0, 1920, 0}, {10, 980, 0, 500, 0}};
  for (const Case& c : starts) {
    // A start is held to minimum..maximum - page, and to minimum when the page exceeds the range.
    // For example, 1500 with a page of 980 in 0..1920 becomes 940.
    EXPECT_EQ(PreviewView::clampScrollStart(c.start, c.page, c.minimum, c.maximum), c.expected) << c.start;
  }
  // The middle of a range stays the middle when the content doubles (a zoom from 100 to 200 %).
  const float ratio = PreviewView::centreRatio(470, 1450, 0, 1920);
  EXPECT_NEAR(ratio, 0.5f, 0.001f);
  // For 0..980 of 0..1920 the ratio is 490.5 / 1921: the midpoint plus half a position, over the
  // range's 1921 positions.
  EXPECT_NEAR(PreviewView::centreRatio(0, 980, 0, 1920), 490.5f / 1921.0f, 1e-6f);
}

TEST(PreviewViewTest, TheZoomButtonStartsFromTheFitAndMovesByOnePercentPerNotch) {
  // The smaller of the two axis ratios decides: 500 / 1080 gives 46. A 0 x 0 picture gives 100.
  EXPECT_EQ(PreviewView::fitPercent(1000, 500, 1920, 1080), 46);
  EXPECT_EQ(PreviewView::fitPercent(1000, 500, 0, 0), 100);
  EXPECT_EQ(PreviewView::fitPercent(1, 1, 1920, 1080), 0);
  struct Case {
    int32_t start, dy, expected;
  } cases[] = {
      {100, -20, 110},  // 1.01^10
      {100, -1, 100},   // less than a notch
      {100, 2, 99},     {10, 2, 10},  {10, -2, 11},  // at least one percent a notch
      {3990, -400, 4000}, {0, -2, 10},              // never beyond 10..4000
  };
  // Dragging up (negative dy) zooms in by a factor of 1.01 per two-pixel notch, each notch moving
  // at least one percent, and the result stays within 10..4000. For example, -20 is ten notches,
  // and 100 × 1.01^10 ≈ 110.5 gives 110.
  for (const Case& c : cases) EXPECT_EQ(PreviewView::dragZoom(c.start, c.dy), c.expected) << c.start << " " << c.dy;
}

TEST(PreviewViewTest, TheZoomListKeepsTheUsableEntriesInOrder) {
  kvtest::LogCapture log;
  struct Case {
    std::string text;
    std::vector<int32_t> expected;
  } cases[] = {
      {"0,50,,100,-5,200", {0, 50, 100, 200}},
      {"25,abc,400", {25, 400}},
      {"", {}},
  };
  for (const Case& c : cases) {
    System::IniFile::VALUE value;
    value.text = c.text;
    // Empty, negative and non-numeric entries are dropped, 0 is kept, and the remaining entries
    // keep their written order.
    EXPECT_EQ(PreviewView::zoomList(value), c.expected) << c.text;
  }
}

TEST(PreviewViewTest, AZoomStepGoesToTheNextListEntryFromTheZoomShown) {
  const std::vector<int32_t> zooms = {0, 25, 50, 100, 200, 9000};
  struct Case {
    int32_t shown;
    int direction;
    std::optional<int32_t> expected;
  } cases[] = {
      {100, 1, 200},        {100, -1, 50},         {37, 1, 50},   {37, -1, 25},  // between entries
      {25, -1, std::nullopt}, {4000, 1, std::nullopt},                           // at the ends (9000 shows at 4000)
      {200, 1, 4000},       {10, 1, 25},           {100, 0, std::nullopt},
  };
  for (const Case& c : cases) {
    // A step goes to the next entry strictly beyond the zoom shown, counting entries above 4000 as
    // 4000 and never choosing the 0 entry. With no such entry, or a direction of 0, the result is
    // empty.
    EXPECT_EQ(PreviewView::stepZoom(zooms, c.shown, c.direction), c.expected) << c.shown << " " << c.direction;
  }
  EXPECT_EQ(PreviewView::stepZoom({0}, 50, 1), std::nullopt);  // the fit entry is no step
}

TEST(PreviewViewTest, TheWheelStepsOneFrameWithinTheScene) {
  struct Case {
    int32_t cursor;
    int delta;
    int32_t last, expected;
  } cases[] = {{10, 120, 100, 9}, {10, -120, 100, 11}, {10, 0, 100, 11}, {100, -120, 100, 100}, {0, 120, 100, 0},
               {2147483647, -120, 2147483647, 2147483647}};
  for (const Case& c : cases) {
    // A positive delta goes back one frame and any other goes forward, clamped to 0..last. At the
    // largest int32 the frame stays put.
    EXPECT_EQ(PreviewView::wheelFrame(c.cursor, c.delta, c.last), c.expected) << c.cursor << " " << c.delta;
  }
}

}  // namespace
