#pragma once

#include "window/control/ButtonControl.h"

namespace Control {

// A toggle button: a click flips `checked` (once setOnCheck bound it) and calls onCheck. This form draws a check
// mark in the square at its left; the bitmap and text forms derive from it.
class CheckButtonControl : public ButtonControl {
 public:
  CheckButtonControl(Window::ControlArea& area, int x, int y, int w, int h);
  CheckButtonControl(Window::WindowControl& parent, int x, int y, int w, int h);

  // Stores the callback and makes the click flip `checked` and then call it.
  void setOnCheck(std::function<void(CheckButtonControl&)> callback);

  void procPaint() override;

  bool checked = false;
  bool framed = true;
  Platform::DrawBrush* idleBrush;
  std::function<void(CheckButtonControl&)> onCheck;
  // The brush of the un-highlighted look, when set (else idleBrush).
  std::function<Platform::DrawBrush*()> backgroundProvider;

 protected:
  // Draws what the button shows, over its background.
  virtual void drawContent();
};

}  // namespace Control
