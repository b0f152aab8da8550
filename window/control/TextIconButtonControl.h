#pragma once

#include "window/control/ButtonControl.h"

namespace Platform {
class DrawBitmap;
}

namespace Control {

// A button with a centred caption and, while an icon bitmap is set, a clickable icon in the square at its right
// end, with its own tooltip and click.
class TextIconButtonControl : public ButtonControl {
 public:
  // The icon square: above the button (depth 300), placed by the button's procMove.
  class IconControl : public Window::WindowMouse {
   public:
    explicit IconControl(TextIconButtonControl& owner);
    void procLeftDown(int x, int y) override;
    void procMouseEnter() override { owner.procPaint(); }
    void procMouseLeave() override { owner.procPaint(); }
    void procCaptureRelease() override { owner.procPaint(); }
    void procMouseHover() override;

    TextIconButtonControl& owner;
    Window::Rect area;
  };

  // Layout 0, 0, width, 0.
  TextIconButtonControl(Window::ControlArea& area, int width, const std::wstring& caption);
  TextIconButtonControl(Window::WindowControl& parent, int width, const std::wstring& caption);

  void procMove() override;
  void procPaint() override;

  Resource::TextFormat* textFormat;
  std::wstring caption;
  std::wstring iconToolTip;
  Platform::DrawBitmap* iconBitmap = nullptr;
  std::function<void(TextIconButtonControl&)> onIconClick;
  IconControl iconPart;
};

}  // namespace Control
