#include "window/WindowControl.h"

#include <gtest/gtest.h>

#include <memory>

#include "window/ControlArea.h"
#include "window/WindowTest.h"

namespace {

class Control final : public Window::WindowControl {
 public:
  using Window::WindowControl::WindowControl;
  void procPaint() override {}
  void procMove() override { ++moves; }
  int moves = 0;
};

class WindowControlTest : public kvtest::WindowFixture {};

void expectRect(const Window::Rect& actual, Window::Rect expected) {
  EXPECT_EQ(actual.left, expected.left);
  EXPECT_EQ(actual.top, expected.top);
  EXPECT_EQ(actual.width, expected.width);
  EXPECT_EQ(actual.height, expected.height);
}

}  // namespace

TEST_F(WindowControlTest, LayoutValuesPlaceControlsInTheParentRectangle) {
  struct Case {
    int x, y, w, h;
    Window::Rect expected;
  };
  const Case cases[] = {
      {-10, 0, 8, 0, {290, 50, 8, 80}},    // from the right edge, full height
      {4, 4, -4, -4, {104, 54, 192, 72}},  // inset on every side
      {4, 4, -300, -4, {104, 54, 0, 72}},  // stretching never goes below zero size
      {10, -20, 30, 15, {110, 110, 30, 15}},
  };
  const Window::Rect bounds{100, 50, 200, 80};
  const Window::Rect clip{0, 0, 1000, 1000};
  Window::ControlArea area(200, &clip, &bounds);
  for (const Case& c : cases) {
    Control control(area, c.x, c.y, c.w, c.h);
    expectRect(control.fullRect, c.expected);
    expectRect(control.visibleRect, c.expected);
    EXPECT_EQ(control.depth, 201);
  }
}

TEST_F(WindowControlTest, TheVisibleRectangleIsClippedAndScrollingMovesEveryChild) {
  const Window::Rect bounds{0, 0, 50, 200};
  const Window::Rect clip{10, 5, 20, 100};
  Window::ControlArea area(100, &clip, &bounds);
  Control wide(area, 0, 0, 50, 20);
  expectRect(wide.fullRect, {0, 0, 50, 20});
  expectRect(wide.visibleRect, {10, 5, 20, 15});

  Control lower(area, 0, 40, 50, 20);
  Control inner(lower, 2, 2, 10, 10);  // clipped to its parent's visible rectangle, one deeper
  EXPECT_EQ(inner.depth, lower.depth + 1);
  expectRect(inner.fullRect, {2, 42, 10, 10});
  expectRect(inner.visibleRect, {10, 42, 2, 10});

  area.scrollY = 30;
  area.updateLayout();
  expectRect(wide.fullRect, {0, -30, 50, 20});
  EXPECT_EQ(wide.visibleRect.height, 0);  // scrolled above the clip: never hit
  expectRect(lower.fullRect, {0, 10, 50, 20});
  expectRect(inner.fullRect, {2, 12, 10, 10});  // the parent is placed first
  EXPECT_EQ(wide.moves + lower.moves + inner.moves, 3);
  EXPECT_EQ(mouse().hitTest(15, 6), &windows());

  // Destroying a control takes it out of its area, keeping the order of the others.
  {
    Control temporary(area, 0, 0, 10, 10);
    EXPECT_EQ(area.children.size(), 4u);
  }
  EXPECT_EQ(area.children, (std::vector<Window::WindowControl*>{&wide, &lower, &inner}));
}
