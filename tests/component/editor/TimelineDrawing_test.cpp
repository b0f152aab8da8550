#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "component/StylePixels.h"
#include "component/editor/TimeGaugeControl.h"
#include "component/editor/TimelineTest.h"
#include "edit/Layer.h"
#include "edit/Object.h"
#include "edit/Scene.h"

namespace {

using kvtest::pixelIs;
using kvtest::styleOver;
using kvtest::names::kBlur;
using kvtest::names::kGroup;
using kvtest::names::kImage;
using kvtest::names::kMosaic;

// The object area and the ruler as the back buffer shows them, checked against the style colours.
class TimelineDrawingTest : public kvtest::TimelineFixture {
 protected:
  int lh() const { return timeline->layerHeight; }
  // Whether some pixel of a column, from y0 to y1 (exclusive) of a row, is the colour.
  bool columnHas(int x, int32_t layer, int y0, int y1, uint32_t colour) const {
    for (int y = y0; y < y1; ++y)
      if (pixelIs(rgb(x, yAt(layer, y)), colour)) return true;
    return false;
  }
  // The largest red of the pixels of a box: how bright the label drawn in it is.
  static int brightest(int left, int top, int right, int bottom) {
    int most = 0;
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x) most = std::max(most, static_cast<int>(rgb(x, y) >> 16));
    return most;
  }
  // A change of the model as the windows make one, then the timeline painted again.
  void change(const std::function<void()>& apply) {
    {
      auto section = edit().beginUpdateSection();
      section.relayout = true;
      section.setObject(nullptr);
      apply();
    }
    timeline->procPaint();
  }
};

TEST_F(TimelineDrawingTest, RowsShowLayerRangesTempoLinesAndTheHoveredLayer) {
  auto group = add(kGroup, 0, 100, 299);
  change([&] {
    dynamic_cast<kvtest::GroupControl&>(*group->effects.front()).range.value = 2;
    scene().markObjectRow(*group, false, false);
  });
  const uint32_t layer = styleOver("Layer"), band = styleOver("LayerRange"), edge = styleOver("LayerRangeFrame");
  // The group reaches the two layers below it: a band with an edge line at each end, closed on its last layer.
  for (int32_t row : {1, 2}) {
    EXPECT_TRUE(pixelIs(rgb(xAt(200), yAt(row, 10)), band)) << row;
    EXPECT_TRUE(pixelIs(rgb(xAt(101), yAt(row, 10)), edge)) << row;
    EXPECT_TRUE(pixelIs(rgb(xAt(299), yAt(row, 10)), edge)) << row;
    EXPECT_TRUE(pixelIs(rgb(xAt(50), yAt(row, 10)), layer)) << row;
  }
  EXPECT_TRUE(pixelIs(rgb(xAt(200), yAt(1, lh() - 1)), band));
  EXPECT_TRUE(pixelIs(rgb(xAt(200), yAt(2, lh() - 1)), edge));
  EXPECT_TRUE(pixelIs(rgb(xAt(200), yAt(3, 10)), layer));
  timeline->displayLayerRange = 0;
  timeline->procPaint();
  EXPECT_TRUE(pixelIs(rgb(xAt(200), yAt(1, 10)), layer));

  // 120 beats a minute at 30 frames a second: a dashed line every 15 frames, every fourth (a bar) in "Border".
  timeline->tempoGridShown = 1;
  timeline->procPaint();
  const uint32_t beat = styleOver("GuideLine", layer), bar = styleOver("Border");
  EXPECT_TRUE(columnHas(xAt(15), 3, 1, lh(), beat));
  EXPECT_FALSE(columnHas(xAt(15), 3, 1, lh(), bar));
  EXPECT_TRUE(columnHas(xAt(60), 3, 1, lh(), bar));
  EXPECT_FALSE(columnHas(xAt(16), 3, 1, lh(), beat));
  EXPECT_FALSE(columnHas(xAt(16), 3, 1, lh(), bar));

  // The layer under the pointer in the header is lit in the object area as well.
  const Window::Rect& header = timeline->layerHeader->fullRect;
  input->move(header.left + header.width / 2, yAt(3, 10));
  EXPECT_TRUE(pixelIs(rgb(xAt(40), yAt(3, 10)), styleOver("LayerHover")));
  EXPECT_TRUE(pixelIs(rgb(xAt(40), yAt(4, 10)), layer));
}

TEST_F(TimelineDrawingTest, SectionHoverDragAndFocusMarksAndTheCursor) {
  auto image = add(kImage, 0, 100, 199);
  change([&] { image->addSection(150, nullptr); });
  const uint32_t layer = styleOver("Layer"), select = styleOver("BorderSelect");
  // The section point's mark: a small triangle above the bar, at the middle of the point's frame.
  EXPECT_TRUE(pixelIs(rgb(xAt(150), yAt(0, 3)), styleOver("ObjectSection", layer)));
  EXPECT_TRUE(pixelIs(rgb(xAt(140), yAt(0, 3)), layer));

  // Under the pointer an unselected bar is outlined, and the point under it is marked.
  const uint32_t barEdge = rgb(xAt(100), yAt(0, 20));
  input->move(xAt(120), yAt(0, 20));
  EXPECT_TRUE(pixelIs(rgb(xAt(100), yAt(0, 20)), styleOver("ObjectHover", barEdge)));
  input->move(xAt(150), yAt(0, 20));
  EXPECT_TRUE(pixelIs(rgb(xAt(150), yAt(0, 3)), select));
  input->move(xAt(120), yAt(5, 20));
  EXPECT_TRUE(pixelIs(rgb(xAt(100), yAt(0, 20)), barEdge));

  // While an edge or a point is dragged, a line marks where it is now.
  edit().layerObjectMoveSnap = 0;
  const struct {
    const char* what;
    int64_t from, to;  // frames under the pointer
    int64_t line;      // the frame whose pixel the line covers
  } drags[] = {{"point", 150, 160, 160}, {"left edge", 100, 110, 110}, {"right edge", 200, 190, 189}};
  for (const auto& d : drags) {
    input->move(xAt(d.from), yAt(0, 20));
    input->press(xAt(d.from), yAt(0, 20));
    for (int step = 1; step <= 5; ++step) input->move(xAt(d.from + (d.to - d.from) * step / 5), yAt(0, 20));
    EXPECT_TRUE(pixelIs(rgb(xAt(d.line), yAt(0, 20)), select)) << d.what;
    EXPECT_TRUE(pixelIs(rgb(xAt(d.line), yAt(0, 4)), d.line == 160 ? select : layer)) << d.what;
    input->release(xAt(d.to), yAt(0, 20));
    EXPECT_FALSE(pixelIs(rgb(xAt(d.line), yAt(0, 20)), select)) << d.what;
  }
  ASSERT_EQ(image->start, 110);
  ASSERT_EQ(image->end, 189);

  // The focused object is outlined with dots while it is not selected.
  input->move(xAt(120), yAt(5, 20));
  const auto dotted = [&] {
    for (int x = xAt(111); x < xAt(130); ++x)
      if (pixelIs(rgb(x, yAt(0, 6)), select)) return true;
    return false;
  };
  edit().setFocusObject(nullptr);  // the presses focused it
  EXPECT_FALSE(dotted());
  edit().setFocusObject(image);
  EXPECT_TRUE(dotted());
  edit().addSelectObject(image, true);
  EXPECT_FALSE(dotted());
  edit().clearSelectObject(true);

  // The cursor: a line one pixel wide, or a band while one frame spans two pixels or more.
  edit().setCurrentFrame(50);
  EXPECT_TRUE(pixelIs(rgb(xAt(50), yAt(2, 20)), styleOver("FrameCursor")));
  EXPECT_TRUE(pixelIs(rgb(xAt(51), yAt(2, 20)), layer));
  scene().zoom.set(100000);
  timeline->procPaint();
  EXPECT_TRUE(pixelIs(rgb(xAt(50) + 5, yAt(2, 20)), styleOver("FrameCursorWide", layer)));
  EXPECT_TRUE(pixelIs(rgb(xAt(51) + 1, yAt(2, 20)), layer));
}

TEST_F(TimelineDrawingTest, LabelsAreGreyWhereTheObjectDoesNotShow) {
  auto shown = add(kImage, 0, 0, 199);
  auto off = add(kImage, 1, 0, 199);
  auto onHiddenLayer = add(kImage, 2, 0, 199);
  auto filters = add(kBlur, 3, 0, 199);
  auto filtersOff = add(kBlur, 4, 0, 199);
  change([&] {
    off->effects.front()->disable = true;
    scene().getSceneLayer(2).layer->hide = 1;
    filters->addEffect(kMosaic, nullptr);
    filtersOff->addEffect(kMosaic, nullptr);
    filters->effects.front()->disable = true;  // one of the filters still works
    for (const auto& effect : filtersOff->effects) effect->disable = true;
  });
  const int text = static_cast<int>(styleOver("Text") >> 16), grey = static_cast<int>(styleOver("TextDisable") >> 16);
  const struct {
    int32_t layer;
    bool grey;
  } rows[] = {{0, false}, {1, true}, {2, true}, {3, false}, {4, true}};
  for (const auto& row : rows) {
    const int most = brightest(xAt(4), yAt(row.layer, 6), xAt(120), yAt(row.layer, lh()));
    if (row.grey) {
      EXPECT_NEAR(most, grey, 0x18) << row.layer;
    } else {
      EXPECT_NEAR(most, text, 0x18) << row.layer;
    }
  }
  (void)shown;
}

TEST_F(TimelineDrawingTest, TheRulerTicksEveryTenPixelsAndLabelsTheMajorTicks) {
  add(kImage, 0, 0, 3000);
  edit().setCurrentFrame(250);
  const Control::TimeGaugeControl& ruler = *timeline->timeGauge;
  const int top = ruler.fullRect.top, h = ruler.fullRect.height;
  const auto at = [&](int64_t frame) { return ruler.fullRect.left + static_cast<int>(timeline->view().xOf(frame)); };
  const uint32_t background = styleOver("Background"), border = styleOver("Border");
  const auto inked = [&](int left, int right, int bottom) {
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x)
        if (!pixelIs(rgb(x, y), background)) return true;
    return false;
  };
  const struct {
    int32_t zoom;
    int64_t major, minor;  // a frame with a long tick and its label, one with a short tick
  } zooms[] = {{10000, 200, 210}, {100000, 240, 241}};
  for (const auto& z : zooms) {
    SCOPED_TRACE(z.zoom);
    scene().zoom.set(z.zoom);
    timeline->setView(0, static_cast<int32_t>(z.major - 10), 250);
    timeline->procPaint();
    EXPECT_TRUE(pixelIs(rgb(at(z.major), top + h * 6 / 10), border));
    EXPECT_TRUE(pixelIs(rgb(at(z.minor), top + h * 6 / 10), background));
    EXPECT_TRUE(pixelIs(rgb(at(z.minor), top + h - 2), border));
    EXPECT_TRUE(pixelIs(rgb(at(z.minor) + 4, top + h - 2), background));
    // The label starts at its tick; nothing is written above the short ticks before it.
    EXPECT_TRUE(inked(at(z.major), at(z.major) + 40, top + h / 2));
    EXPECT_FALSE(inked(at(z.major) - 8, at(z.major), top + h / 2));
  }
  // The cursor, below the labels: a line at 10000, a band once a frame is ten pixels wide.
  const int below = top + h * 6 / 10;
  scene().zoom.set(10000);
  timeline->setView(0, 200, 250);
  timeline->procPaint();
  EXPECT_TRUE(pixelIs(rgb(at(250), below), styleOver("FrameCursor")));
  EXPECT_TRUE(pixelIs(rgb(at(251), below), background));
  scene().zoom.set(100000);
  timeline->procPaint();
  EXPECT_TRUE(pixelIs(rgb(at(250) + 5, below), styleOver("FrameCursorWide", background)));
}

}  // namespace
