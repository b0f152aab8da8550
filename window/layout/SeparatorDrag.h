#pragma once

#include <cstdint>
#include <vector>

namespace Window {

class WindowClient;
class WindowService;

// The separators between the docked windows under the mouse: finding the one at a point, extending it in a
// straight line through neighbouring windows, dragging it (no window below 24 pixels along the drag), and
// swapping two windows of one area when the separator is dragged past one of them. The window service owns it
// and feeds it its own mouse input (it lies under every window, so only separators and empty space reach it).
class SeparatorDrag {
 public:
  static constexpr int kMinimumSize = 24;

  explicit SeparatorDrag(WindowService& service) : service_(service) {}

  // The separator at a point of the main window's client area: the two nearest windows must both lie within the
  // separator size and share an edge. Fills the list (the window before the separator first).
  bool findSeparator(int x, int y);
  // Extends the separator toward both of its ends until the two sides end together; false when a side that
  // must go on has no neighbour (the separator is not used).
  bool extendSeparator();
  // The drag, by offsets from the press point.
  void dragSeparator(int dx, int dy);
  // The window after the separator exchanges places with the one before it (backward) or after it.
  void swapAcrossSeparator(bool backward);

  // The service's mouse slots.
  void procMouseMove(int x, int y);
  void procLeftDown(int x, int y);
  void procMouseDrag(int dx, int dy);
  void procCaptureRelease();

  // The windows on the separator (before, after, then the neighbours of the extension).
  const std::vector<WindowClient*>& list() const { return list_; }
  // 0: a vertical separator (windows left and right of it); 1: a horizontal one.
  uint8_t orientation() const { return orientation_; }
  float position() const { return position_; }
  bool contains(const WindowClient* client) const;
  void clear() { list_.clear(); }

 private:
  struct Span {
    int x0, x1, y0, y1;
  };
  Span spanOf(const WindowClient& client) const;
  bool walk(bool towardStart);
  WindowClient* neighbour(const WindowClient& window, int separatorSide, int facing, float end) const;
  void relayout();

  WindowService& service_;
  std::vector<WindowClient*> list_;
  uint8_t orientation_ = 0;
  float position_ = 0.0f;
};

}  // namespace Window
