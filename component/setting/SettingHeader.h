#pragma once

#include <cstdint>
#include <memory>

#include "window/ControlArea.h"
#include "window/WindowControlRenderTarget.h"
#include "window/control/IconButtonControl.h"
#include "window/control/LayoutControl.h"

namespace Control {
class SettingHeaderGaugeControl;
}  // namespace Control

namespace Component {

class SettingComponent;

// The strip at the top of the object setting window: the section gauge of the shown object and, at its right
// end, the button that adds a filter effect. The wheel steps the cursor by one frame inside the object; the
// context menu adds a section point at the cursor or deletes the edited one.
class SettingHeader : public Window::WindowControlRenderTarget {
 public:
  SettingHeader(Window::ControlArea& area, SettingComponent& window, int32_t width, int32_t height);
  ~SettingHeader() override;

  // The gauge takes the window's target (held, as the window holds it) and the cursor frame, and repaints; the
  // add-filter button is enabled exactly while there is a target.
  void updateGauge();

  void procWheel(int x, int y, int delta) override;
  void procContextMenu(int x, int y) override;
  void procPaint() override;
  void procMove() override;

  SettingComponent& window;
  int32_t quarter;  // the header's height / 4
  Window::ControlArea controlArea;
  std::unique_ptr<Control::SettingHeaderGaugeControl> gauge;
  std::unique_ptr<Control::LayoutControl> buttonLayout;
  std::unique_ptr<Control::IconButtonControl> addFilterButton;

 private:
  void showAddFilterMenu();
};

}  // namespace Component
