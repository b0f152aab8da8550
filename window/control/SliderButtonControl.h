#pragma once

#include <string>

#include "window/control/BitmapButtonControl.h"

namespace Component {

// A bitmap button that works as a vertical drag slider: pressing it shows the value as a tooltip at its right
// edge, and dragging up raises the value by one per two pixels (the preview's volume button derives from it).
class SliderButtonControl : public Control::BitmapButtonControl {
 public:
  using BitmapButtonControl::BitmapButtonControl;

  virtual int getValue() = 0;
  // The tooltip text of the current value.
  virtual std::wstring getText() = 0;
  virtual void setValue(int start, int delta) = 0;

  void procLeftDown(int x, int y) override;
  void procMouseDrag(int dx, int dy) override;

  int dragStartValue = 0;
};

}  // namespace Component
