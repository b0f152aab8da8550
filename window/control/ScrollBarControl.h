#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "window/ControlArea.h"
#include "window/WindowControlRenderTarget.h"
#include "window/control/RepeatClickButtonControl.h"

namespace Platform {
class DrawBrush;
}

namespace Control {

// A scroll bar: two repeating arrow buttons and a draggable thumb over a range [minimum, maximum] of which
// [viewStart, viewEnd] is in view (both ends included). It never scrolls by itself: every action requests a
// new view start, clamped so that the view stays in the range, through onScroll, and the owner answers with
// setViewRange.
class ScrollBarControl : public Window::WindowControlRenderTarget {
 public:
  // The thumb: above the bar (depth 300).
  class BarMouse : public Window::WindowMouse {
   public:
    explicit BarMouse(ScrollBarControl& owner);
    void procLeftDown(int x, int y) override;
    void procMouseDrag(int dx, int dy) override;
    void procMouseEnter() override { owner.procPaint(); }
    void procMouseLeave() override { owner.procPaint(); }
    void procCaptureRelease() override { owner.procPaint(); }
    void procCaptureCancel() override { owner.procPaint(); }

    ScrollBarControl& owner;
    Window::Rect area;
  };

  // Layout x, y, width, 0: a vertical bar down to the far edge.
  ScrollBarControl(Window::ControlArea& area, int x, int y, int width);
  // Vertical when h < 1 (up and down arrows), horizontal when w < 1 (left and right arrows), else vertical when
  // w < h, with arrows without glyphs.
  ScrollBarControl(Window::WindowControl& parent, int x, int y, int w, int h);
  ~ScrollBarControl() override;

  void setViewRange(int start, int end);
  // Asks the owner for a new view start, clamped so that the view stays in the range; nothing when that is the
  // current start. Taken in 64 bits so that a step past either end of the int range clamps like any other.
  void requestScroll(int64_t start);
  // Centres the view on a fraction of the range without asking the owner.
  void scrollToRatio(float ratio);

  void procLeftDown(int x, int y) override;
  void procWheel(int x, int y, int delta) override;
  void procMove() override;
  void procPaint() override;

  Platform::DrawBrush* backgroundBrush;
  int minimum = 0;
  int maximum = 0;
  int viewStart = 0;
  int viewEnd = 0;
  int wheelStep = 1;
  bool vertical = true;
  int arrowLength = 0;
  int trackLength = 0;
  float thumbStartRatio = 0.0f;
  float thumbEndRatio = 1.0f;
  float thumbStart = 0.0f;
  float thumbEnd = 0.0f;
  int dragStart = 0;
  std::function<void(ScrollBarControl&, int start)> onScroll = [](ScrollBarControl&, int) {};
  Window::ControlArea buttonArea;
  std::unique_ptr<RepeatClickButtonControl> backButton;
  std::unique_ptr<RepeatClickButtonControl> forwardButton;
  BarMouse thumb;

 private:
  void build(int w, int h);
  // maximum - minimum, without overflow.
  double rangeWidth() const;
  void layoutThumb();
};

}  // namespace Control
