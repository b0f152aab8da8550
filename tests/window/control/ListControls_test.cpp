/*
 * Tests the list control, passive controls and label borders through the shared control fixture.
 * Row makes a test item that is both a rectangle inside the list's item area and a list entry with
 * an order and a move flag. addRow inserts one row and then re-sorts, lays out, moves and repaints
 * the list, so each check sees the new layout. The checks cover when the scroll bar shows and how
 * it narrows rows, wheel and right-drag scrolling with clamping, swaps that skip fixed rows,
 * clearing, passive hit testing, fractional layout and the label border inset.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "window/StyleMetrics.h"
#include "window/control/ControlTest.h"
#include "window/control/LayoutControl.h"
#include "window/control/ListItemControl.h"
#include "window/control/RectControl.h"
#include "window/control/TextControl.h"
#include "window/control/TitleHeaderControl.h"

namespace {

// A row of a test list: a filled rectangle with an order and a movable flag.
class Row : public Control::RectControl, public Control::ListItemBase {
 public:
  // The row starts with width 0; the list's layout gives it the list width, which is 800, or 800
  // minus the bar when the bar shows. RectControl is the first base, so it is already built when
  // *this is passed to ListItemBase as the row's control.
  Row(Control::ListItemControl& list, int height, int order, bool movable)
      : RectControl(list.itemArea, 0, 0, 0, height), ListItemBase(list, *this), order(order), movable(movable) {}
  int getOrder() override { return order; }
  void setOrder(int value) override { order = value; }
  bool canMove() override { return movable; }
  int order;
  bool movable;
};

class ListControlsTest : public kvtest::ControlFixture {
 protected:
  // Sorting comes before layout so that rows are placed in order. procMove and procPaint follow so
  // that positions, bar visibility and pixels are current when the test checks them.
  void addRow(Control::ListItemControl& list, int height, int order, bool movable = true) {
    list.items.push_back(std::make_unique<Row>(list, height, order, movable));
    list.sortItems();
    list.updateItemLayout();
    list.procMove();
    list.procPaint();
  }
};

}  // namespace

TEST_F(ListControlsTest, TheScrollBarShowsOnlyWhileTheRowsOverflow) {
  const int bar = Window::StyleMetrics::scrollBarSize;
  ASSERT_GT(bar, 0);
  Control::ListItemControl list(*area, 360);  // 200 pixels high
  // Four rows of 40 fill 160 of the 200 pixels, so no bar shows. Eight rows make 320, which
  // overflows and brings the bar.
  for (int i = 0; i < 4; ++i) addRow(list, 40, i);
  EXPECT_FALSE(list.scrollBarShown());
  EXPECT_EQ(list.items[0]->control.fullRect.width, 800);
  for (int i = 4; i < 8; ++i) addRow(list, 40, i);
  EXPECT_TRUE(list.scrollBarShown());
  EXPECT_EQ(list.contentHeight, 320);
  for (const auto& row : list.items) EXPECT_EQ(row->control.fullRect.width, 800 - bar);
  // The wheel scrolls by two average row heights a notch.
  EXPECT_EQ(list.scrollBar->wheelStep, 80);
  // One notch down (-120) scrolls by the wheel step of 80. The first row, whose list top is at
  // 360, then moves to 280.
  input->move(300, 400);
  input->wheel(300, 400, -120);
  EXPECT_EQ(list.itemArea.scrollY, 80);
  EXPECT_EQ(list.items[0]->control.fullRect.top, 360 - 80);
}

TEST_F(ListControlsTest, RightDraggingScrollsWithTheMouseAndStopsAtTheEnds) {
  Control::ListItemControl list(*area, 360);
  for (int i = 0; i < 8; ++i) addRow(list, 40, i);
  input->move(300, 500);
  input->press(300, 500, Platform::WindowInput::Right);
  input->move(300, 450);
  input->move(300, 440);
  // The press at 500 and the move to 440 drag up by 60, so scrollY becomes 60. A move to 100 would
  // ask for 400, which is clamped to 120. A move to 700 would ask for less than 0, which is
  // clamped to 0.
  EXPECT_EQ(list.itemArea.scrollY, 60);  // the content follows the pointer up
  input->move(300, 100);
  EXPECT_EQ(list.itemArea.scrollY, 120);  // 320 - 200: the end
  input->move(300, 700);
  EXPECT_EQ(list.itemArea.scrollY, 0);
  input->release(300, 700, Platform::WindowInput::Right);
}

TEST_F(ListControlsTest, OnlyMovableRowsSwapTheirOrders) {
  Control::ListItemControl list(*area, 0);
  addRow(list, 30, 1);
  addRow(list, 30, 2);
  addRow(list, 30, 3, false);
  Control::ListItemBase* first = list.items[0].get();
  Control::ListItemBase* second = list.items[1].get();
  Control::ListItemBase* fixed = list.items[2].get();
  // The third row is not movable, so it keeps index 2.
  second->swapItems(*fixed);
  EXPECT_EQ(list.findItem(fixed), 2);
  // Both rows are movable, so their orders swap and the re-sort puts second at top 0 and first at
  // 30.
  first->swapItems(*second);
  EXPECT_EQ(list.findItem(second), 0);
  EXPECT_EQ(list.findItem(first), 1);
  EXPECT_EQ(second->control.fullRect.top, 0);
  EXPECT_EQ(first->control.fullRect.top, 30);
  // Clearing empties both the list's items and the item area's children.
  list.clearItems();
  EXPECT_TRUE(list.items.empty());
  EXPECT_TRUE(list.itemArea.children.empty());
}

TEST_F(ListControlsTest, PassiveControlsTakeNoInputAndPlaceThemselves) {
  Control::TitleHeaderControl header(*area, L"Title");
  EXPECT_EQ(header.fullRect.height, Window::StyleMetrics::titleHeaderHeight + 2);
  Control::TextControl label(*area, 10, 100, 200, 30, L"Label", 0);
  input->move(20, 110);
  // Neither the label nor the header is returned by hover or hit testing.
  EXPECT_NE(mouse().hoverElement(), &label);
  EXPECT_NE(mouse().hitTest(5, 5), &header);

  Control::LayoutControl half(*area, 100, 200, 400, 100);
  half.left = 0.5f;
  // With a left fraction of 0.5 the rectangle becomes left 300 and width 200, and the height stays
  // 100.
  half.updateRect();
  EXPECT_EQ(half.fullRect.left, 300);
  EXPECT_EQ(half.fullRect.width, 200);
  EXPECT_EQ(half.fullRect.height, 100);
}

TEST_F(ListControlsTest, ALabelWithABorderDrawsItsTextFurtherIn) {
  // The first inked column of the text, with and without a border.
  auto firstInk = [&](Control::TextControl& label) {
    // The lambda paints the label and scans its first 40 columns, 3 pixels in from the top and
    // bottom. It returns the column offset of the first pixel of colour 0xe6e6e6, or -1 if none is
    // found.
    label.procPaint();
    for (int x = label.fullRect.left; x < label.fullRect.left + 40; ++x)
      for (int y = label.fullRect.top + 3; y < label.fullRect.top + label.fullRect.height - 3; ++y)
        if (rgb(pixel(x, y)) == 0xe6e6e6) return x - label.fullRect.left;
    return -1;
  };
  Control::TextControl plain(*area, 10, 100, 200, 30, L"Ill", 0);
  plain.backgroundBrush = windows().brushes.background.get();
  Control::TextControl framed(*area, 10, 150, 200, 30, L"Ill", 0);
  framed.backgroundBrush = windows().brushes.background.get();
  framed.borderBrush = windows().brushes.layer.get();
  const int plainInk = firstInk(plain), framedInk = firstInk(framed);
  ASSERT_GE(plainInk, 0);
  // The border pushes the first inked column 2 pixels further in.
  EXPECT_EQ(framedInk, plainInk + 2);
}
