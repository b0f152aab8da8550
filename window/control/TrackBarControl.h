#pragma once

#include <functional>

#include "window/WindowControlRenderTarget.h"

namespace Control {

// A horizontal track bar: a position thumb over [minimum, maximum] and an optional highlighted sub-range with
// its end markers (the player's seek bar). Presses and drags request a position through onSeek, which must be
// set; the owner answers with setPosition.
class TrackBarControl : public Window::WindowControlRenderTarget {
 public:
  class BarMouse : public Window::WindowMouse {
   public:
    explicit BarMouse(TrackBarControl& owner);
    void procLeftDown(int x, int y) override;
    void procMouseDrag(int dx, int dy) override;
    void procMouseEnter() override { owner.procPaint(); }
    void procMouseLeave() override { owner.procPaint(); }
    void procCaptureRelease() override;
    void procCaptureCancel() override { procCaptureRelease(); }

    TrackBarControl& owner;
    Window::Rect area;
  };

  TrackBarControl(Window::ControlArea& area, int x, int y, int w, int h);
  TrackBarControl(Window::WindowControl& parent, int x, int y, int w, int h);
  ~TrackBarControl() override;

  void setLimits(int minimum, int maximum);
  // Clamped to the limits.
  void setPosition(int position);
  void setRange(int start, int end);
  void updateBar();
  void requestSeek(int position);

  void procLeftDown(int x, int y) override;
  void procMouseDrag(int dx, int dy) override;
  void procCaptureRelease() override;
  void procCaptureCancel() override { procCaptureRelease(); }
  void procMove() override { updateBar(); }
  void procPaint() override;

  int minimum = 0;
  int maximum = 0;
  int position = 0;
  int rangeStart = 0;
  int rangeEnd = 0;
  int trackLength = 0;
  float thumbInset = 0.0f;
  float barInset = 0.0f;
  float positionRatio = 0.0f;
  float thumbOffset = 0.0f;
  int dragStart = 0;
  float rangeStartRatio = 0.0f;
  float rangeEndRatio = 0.0f;
  float rangeStartX = 0.0f;
  float rangeEndX = 0.0f;
  std::function<void(TrackBarControl&, int position)> onSeek;
  BarMouse thumb;

 private:
  void drag(int dx);
};

}  // namespace Control
