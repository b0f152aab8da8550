#pragma once

#include <array>
#include <functional>

#include "edit/FrameZoom.h"
#include "window/WindowControlRenderTarget.h"

namespace Control {

// The timeline's zoom gauge: a row of bars, one per zoom step, lit up to the current step. A click, a drag or
// the wheel picks a step and requests it through onZoom, which must be set; the owner answers by setting `zoom`
// and `level`.
class ZoomGaugeControl : public Window::WindowControlRenderTarget {
 public:
  // The timeline's zoom values, in ten-thousandths of a pixel per frame.
  static constexpr const auto& kZoomSteps = Edit::FrameZoom::kTable;

  ZoomGaugeControl(Window::ControlArea& area, int x, int y, int w, int h);
  ZoomGaugeControl(Window::WindowControl& parent, int x, int y, int w, int h);

  void procMouseMove(int x, int y) override;
  void procLeftDown(int x, int y) override;
  void procWheel(int x, int y, int delta) override;
  void procMouseHover() override;
  void procMouseEnter() override { procPaint(); }
  void procMouseLeave() override { procPaint(); }
  void procMove() override;
  void procPaint() override;

  int zoom = Edit::FrameZoom::kDefault;
  std::function<void(ZoomGaugeControl&, Edit::FrameZoom& record)> onZoom;
  int stepCount = 0;
  int stepWidth = 1;
  int margin = 0;
  int level = 0;

 private:
  void pick(int x);
  void request(int value);
};

}  // namespace Control
