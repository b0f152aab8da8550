#pragma once

#include <cstdint>
#include <memory>

#include "window/ControlArea.h"
#include "window/WindowControlRenderTarget.h"
#include "window/control/BitmapButtonControl.h"
#include "window/control/IconButtonControl.h"
#include "window/control/LayoutControl.h"
#include "window/control/TextControl.h"

namespace Component {

class EffectTimeSettingComponent;

// The header line of the time-control window: a clock icon, the target's title (a press on it opens the target
// menu), and the buttons that load a preset and close the window.
class EffectTimeSettingHeader : public Window::WindowControlRenderTarget {
 public:
  EffectTimeSettingHeader(Window::ControlArea& area, EffectTimeSettingComponent& window, int32_t height);
  ~EffectTimeSettingHeader() override;

  void procLeftDown(int x, int y) override;
  void procMouseEnter() override { procPaint(); }
  void procMouseLeave() override { procPaint(); }
  void procPaint() override;
  void procMove() override;

  EffectTimeSettingComponent& window;
  Window::ControlArea controlArea;
  std::unique_ptr<Control::BitmapButtonControl> clockButton;
  std::unique_ptr<Control::TextControl> title;
  std::unique_ptr<Control::LayoutControl> buttonLayout;
  std::unique_ptr<Control::IconButtonControl> presetButton;
  std::unique_ptr<Control::IconButtonControl> closeButton;
};

}  // namespace Component
