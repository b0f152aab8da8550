#pragma once

#include "window/control/ControlTimer.h"
#include "window/control/IconButtonControl.h"

namespace Control {

// An unframed icon button whose click repeats while it is held: once at the press, once more after the
// desktop's key-repeat delay, then once per key-repeat interval until the press ends. onPress runs before the
// first click, onRelease after the last.
class RepeatClickButtonControl : public IconButtonControl {
 public:
  // Layout 0, 0, 0, 0: the owner places it.
  explicit RepeatClickButtonControl(Window::ControlArea& area);
  RepeatClickButtonControl(Window::ControlArea& area, const IconShape& icon);
  ~RepeatClickButtonControl() override;

  std::function<void(RepeatClickButtonControl&)> onPress;
  std::function<void(RepeatClickButtonControl&)> onRelease;
  ControlTimer repeatTimer;

  void procLeftDown(int x, int y) override;
  void procCaptureRelease() override;

 private:
  // One repeated click while the press lasts; false (the press ended) when the press was taken away.
  bool repeat();
};

}  // namespace Control
