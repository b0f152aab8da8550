#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "window/WindowControlRenderTarget.h"
#include "window/control/ControlResource.h"

namespace Edit {
class Object;
}  // namespace Edit

namespace Component {
class GaugeScale;
class SettingComponent;
}  // namespace Component

namespace Control {

// The section gauge of the object setting window's header: the shown object's length as a bar with its section
// points, the section and point being edited, the cursor frame, and the time in the object over its length.
// Clicking or dragging moves the cursor inside the object; a point can be picked to jump to it.
class SettingHeaderGaugeControl : public Window::WindowControlRenderTarget {
 public:
  SettingHeaderGaugeControl(Window::ControlArea& area, Component::SettingComponent& window, int x, int y, int w,
                            int h);
  ~SettingHeaderGaugeControl() override;

  // Takes the object (held while shown, so a target deleted elsewhere never leaves a dangling one behind).
  void setObject(const std::shared_ptr<Edit::Object>& object);

  void procMouseMove(int x, int y) override;
  void procMouseDrag(int dx, int dy) override;
  void procLeftDown(int x, int y) override;
  void procMouseLeave() override;
  void procMouseHover() override;
  void procPaint() override;
  void procMove() override;

  // " mm:ss.cc" style texts: sign, minutes (not wrapped at the hour), seconds and hundredths (truncated).
  static std::wstring minuteText(double seconds);

  Component::SettingComponent& window;
  std::shared_ptr<Edit::Object> gaugeObject;
  int32_t frameCount = 0;
  int32_t startFrame = 0;
  int32_t cursorFrame = 0;
  int32_t barWidth = 0;
  int32_t barBottom = 0;
  int32_t hoveredPoint = -1;
  int32_t markerHeight = 8;  // m1: the marker strip above the bar
  int32_t sideMargin = 12;   // m2
  int32_t topMargin = 12;    // m3
  ControlResource::Ref fontResource;

 private:
  // The bar's width and bottom for the gauge's size.
  void measure();
  Component::GaugeScale scale() const;
  // The gauge x of a position relative to the hit rectangle.
  int32_t gaugeX(int x) const { return x + visibleRect.left - fullRect.left; }
  // Moves the cursor to a frame, kept inside the object.
  void seek(int64_t frame);
  // Seconds of a frame count in the current scene.
  double seconds(int64_t frames) const;
  int32_t pressX_ = 0;
};

}  // namespace Control
