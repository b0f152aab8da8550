#pragma once

#include "window/control/TextButtonControl.h"

namespace Control {

// A text button that also takes the mouse wheel while hovered, when its owner set onWheel.
class TextButtonWheelControl : public TextButtonControl {
 public:
  using TextButtonControl::TextButtonControl;

  std::function<void(TextButtonWheelControl&, int delta)> onWheel;
  // Asked before the wheel is taken; empty accepts. The wheel's delta is not known yet when the mouse service
  // asks, so it is passed as 0.
  std::function<bool(TextButtonWheelControl&, int delta)> wheelFilter;

  void procMouseEnter() override;
  void procMouseLeave() override;
  bool acceptWheel() override;
  void procWheel(int x, int y, int delta) override;
};

}  // namespace Control
