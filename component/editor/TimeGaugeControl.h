#pragma once

#include "edit/EditService.h"
#include "media/resource/FontResource.h"
#include "window/WindowControlRenderTarget.h"

namespace Control {

// The time ruler above the timeline's object area: ticks, time labels and the cursor. It hands every press and
// wheel turn to its target (the object area) at the same point, so a press seeks and a right press pans there.
class TimeGaugeControl : public Window::WindowControlRenderTarget, public Edit::EditInstance, public Resource::FontResource {
 public:
  TimeGaugeControl(Window::WindowControl& parent, int x, int y, int w, int h);

  void procLeftDown(int x, int y) override;
  void procRightDown(int x, int y) override;
  void procWheel(int x, int y, int delta) override;
  void procPaint() override;

  // The object area; without one the ruler's input does nothing.
  Window::WindowControl* target = nullptr;

 private:
  // Makes the target the pressed element; false when the ruler is not the pressed element.
  bool handOver();
};

}  // namespace Control
