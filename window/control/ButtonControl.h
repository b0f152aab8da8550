#pragma once

#include <functional>
#include <string>

#include "window/WindowControlRenderTarget.h"
#include "window/control/ControlResource.h"

namespace Platform {
class DrawBrush;
}

namespace Control {

// The base of the button family: a control whose click fires on the left press (not on the release), with an
// optional tooltip shown when the pointer rests on it. It paints its pressed look before the click runs.
class ButtonControl : public Window::WindowControlRenderTarget {
 public:
  ButtonControl(Window::ControlArea& area, int x, int y, int w, int h);
  ButtonControl(Window::WindowControl& parent, int x, int y, int w, int h);

  std::function<void(ButtonControl&)> onClick;
  std::wstring toolTip;

  void procLeftDown(int x, int y) override;
  void procMouseEnter() override { procPaint(); }
  void procMouseLeave() override { procPaint(); }
  void procCaptureRelease() override { procPaint(); }
  // A held press that a shortcut cancels ends as its release does.
  void procCaptureCancel() override { procCaptureRelease(); }
  void procMouseHover() override;

 protected:
  // The brush of the control's state: disabled, pressed, hovered or idle.
  Platform::DrawBrush* stateBrush() const;
  // The 2-pixel Border outline over the whole control (inside the paint scope).
  void drawFrame();
  // Marks the press as this control's own, so that no drag follows it.
  void takePress();
  // Shows a tooltip text just below the pointer, hidden again by the next move.
  void showToolTipBelowCursor(const std::wstring& text);
  // Fills a rectangle and strokes a round-capped line, in the control's coordinates, with fractional positions.
  void fillRect(float left, float top, float right, float bottom, Platform::DrawBrush* brush);
  void strokeLine(float x1, float y1, float x2, float y2, float width, Platform::DrawBrush* brush);

  ControlResource::Ref fontResource;
};

}  // namespace Control
