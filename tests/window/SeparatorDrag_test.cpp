#include "window/layout/SeparatorDrag.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "window/StyleMetrics.h"
#include "window/WindowClientRenderTarget.h"
#include "window/WindowTest.h"

using Layout = Window::WindowClientLayout;
using Cursor = Window::WindowMouseService::Cursor;

namespace {

class Client final : public Window::WindowClientRenderTarget {
 public:
  Client(const char* group, Layout layout) : Window::WindowClientRenderTarget(L"test", group, layout) {}
  void procPaint() override {}
};

constexpr int L = 0, C = 4;
constexpr float kPixel = 1.0f / 601;  // one pixel of the layout height

// The separators of a layout extent of 1003 x 601 pixels: fraction 0.3 of the width is pixel 300.9, 0.5 of the
// height 300.5, so the gaps are columns 296..300 and rows 295..299.
class SeparatorDragTest : public kvtest::WindowFixture {
 protected:
  void SetUp() override {
    kvtest::WindowFixture::SetUp();
    setLayoutExtent(1003, 601);
    ASSERT_EQ(windows().layoutWidth(), 1003);
    ASSERT_EQ(windows().layoutHeight(), 601);
  }
  // The clients go before the window service they are registered with.
  void TearDown() override {
    clients.clear();
    kvtest::WindowFixture::TearDown();
  }
  Client& add(const char* name, Layout layout) {
    clients.push_back(std::make_unique<Client>(name, layout));
    return *clients.back();
  }
  // A drag of the separator at a point by an offset, released at its end.
  void drag(int x, int y, int dx, int dy) {
    input->press(x, y);
    input->move(x + dx / 2, y + dy / 2);
    input->move(x + dx, y + dy);
    input->release(x + dx, y + dy);
  }
  Window::SeparatorDrag& separators() { return windows().separators(); }
  std::vector<std::unique_ptr<Client>> clients;
};

}  // namespace

TEST_F(SeparatorDragTest, ThePointerOverAGapShowsTheSizeCursorOfItsDirection) {
  add("Window.test.upper", {0, 0, 0.3f, 0.5f, L, true});
  add("Window.test.lower", {0, 0.5f, 0.3f, 1, L, true});
  add("Window.test.centre", {0.3f, 0, 1, 1, C, true});
  windows().relayout();
  input->move(298, 100);
  EXPECT_EQ(mouse().windowCursor(), Cursor::SizeWE);
  input->move(100, 297);
  EXPECT_EQ(mouse().windowCursor(), Cursor::SizeNS);
  input->move(100, 100);  // inside a window
  EXPECT_EQ(mouse().windowCursor(), Cursor::Arrow);
}

TEST_F(SeparatorDragTest, ADragMovesTheWholeLineThroughTheNeighboursAndStopsAtTheMinimumSize) {
  Client& upper = add("Window.test.upper", {0, 0, 0.3f, 0.5f, L, true});
  Client& lower = add("Window.test.lower", {0, 0.5f, 0.3f, 1, L, true});
  Client& centre = add("Window.test.centre", {0.3f, 0, 1, 1, C, true});
  // The hidden window lies on the gap but is never one of the two found.
  Client& hidden = add("Window.test.hidden", {0.25f, 0, 0.35f, 1, C, false});
  windows().relayout();

  ASSERT_TRUE(separators().findSeparator(298, 100));
  EXPECT_EQ(separators().orientation(), 0);
  ASSERT_TRUE(separators().extendSeparator());
  EXPECT_EQ(separators().list(), (std::vector<Window::WindowClient*>{&upper, &centre, &lower}));
  EXPECT_FALSE(separators().contains(&hidden));
  separators().clear();

  drag(298, 100, 100, 0);
  EXPECT_NEAR(upper.right, 0.3f + 100.0f / 1003, 1e-5);
  EXPECT_EQ(lower.right, upper.right);
  EXPECT_EQ(centre.left, upper.right);
  EXPECT_TRUE(separators().list().empty());  // the capture ended with the release

  const int x = upper.pixelRect.left + upper.pixelRect.width + 2;
  drag(x, 100, 2000, 0);
  EXPECT_NEAR((centre.right - centre.left) * 1003, 24, 1e-2);
  drag(centre.pixelRect.left - 3, 100, -2000, 0);
  EXPECT_NEAR(upper.right * 1003, 24, 1e-2);
}

TEST_F(SeparatorDragTest, ASeparatorWhoseSidesEndApartWithoutANeighbourIsNotDragged) {
  Client& a = add("Window.test.a", {0, 0, 0.5f, 0.5f, L, true});
  Client& b = add("Window.test.b", {0.5f, 0, 1, 1, C, true});
  windows().relayout();
  // Placed by hand, not laid out: a ends half way down, b goes on, and nothing continues a.
  a.left = 0, a.top = 0, a.right = 0.5f, a.bottom = 0.5f;
  b.left = 0.5f, b.top = 0, b.right = 1, b.bottom = 1;
  ASSERT_TRUE(separators().findSeparator(499, 100));
  EXPECT_FALSE(separators().extendSeparator());
  EXPECT_TRUE(separators().list().empty());
  // A hidden window below a continues it: hidden windows count as neighbours.
  Client& below = add("Window.test.below", {0, 0.5f, 0.5f, 1, L, false});
  a.left = 0, a.top = 0, a.right = 0.5f, a.bottom = 0.5f;
  b.left = 0.5f, b.top = 0, b.right = 1, b.bottom = 1;
  below.left = 0, below.top = 0.5f, below.right = 0.5f, below.bottom = 1;
  ASSERT_TRUE(separators().findSeparator(499, 100));
  EXPECT_TRUE(separators().extendSeparator());
  EXPECT_TRUE(separators().contains(&below));
  separators().clear();
}

TEST_F(SeparatorDragTest, DraggingPastAWindowOfTheSameAreaSwapsThem) {
  Client& upper = add("Window.test.upper", {0, 0, 0.3f, 0.5f, L, true});
  Client& lower = add("Window.test.lower", {0, 0.5f, 0.3f, 1, L, true});
  add("Window.test.centre", {0.3f, 0, 1, 1, C, true});
  windows().relayout();

  // Up to 24 pixels from the upper window's top: moved; closer: the swap cursor and nothing moves.
  input->press(100, 297);
  input->move(100, 297 - 100);
  EXPECT_NEAR(upper.bottom, 0.5f - 100 * kPixel, 1e-5);
  input->move(100, 297 - 290);
  EXPECT_EQ(mouse().windowCursor(), Cursor::SwapVertical);
  EXPECT_NEAR(upper.bottom, 0.5f - 100 * kPixel, 1e-5);
  // Past its top: the two change places and the drag ends (no separator above).
  input->move(100, 297 - 310);
  EXPECT_FALSE(mouse().dragging());
  input->release(100, 297 - 310);
  EXPECT_EQ(lower.top, 0.0f);
  EXPECT_NEAR(upper.top, 0.5f, 1e-5);

  // Down past the lower window, which is the last: nothing happens.
  input->press(100, 297);
  input->move(100, 297 + 400);
  EXPECT_EQ(mouse().windowCursor(), Cursor::SwapVertical);
  input->release(100, 297 + 400);
  EXPECT_EQ(lower.top, 0.0f);
  EXPECT_NEAR(upper.top, 0.5f, 1e-5);
}

TEST_F(SeparatorDragTest, DraggingDownPastTheNextWindowSwapsItWithTheFollowingOneAndGoesOn) {
  Client& a = add("Window.test.a", {0, 0, 0.3f, 0.3f, L, true});
  Client& b = add("Window.test.b", {0, 0.3f, 0.3f, 0.6f, L, true});
  Client& d = add("Window.test.d", {0, 0.6f, 0.3f, 1, L, true});
  add("Window.test.centre", {0.3f, 0, 1, 1, C, true});
  windows().relayout();
  const int gap = a.pixelRect.top + a.pixelRect.height + 2;
  input->press(100, gap);
  input->move(100, gap + 150);
  input->move(100, gap + 200);  // past b's bottom: b and d change places
  EXPECT_TRUE(mouse().dragging());
  ASSERT_EQ(separators().list().size(), 2u);
  EXPECT_EQ(separators().list()[0], &d);
  EXPECT_EQ(separators().list()[1], &b);
  input->release(100, gap + 200);
  EXPECT_LT(a.top, d.top);
  EXPECT_LT(d.top, b.top);
}
