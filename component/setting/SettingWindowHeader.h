#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "window/ControlArea.h"
#include "window/IconBitmapSet.h"
#include "window/WindowControlRenderTarget.h"

namespace Control {
class BitmapButtonControl;
class ButtonControl;
class LayoutControl;
class TextControl;
}  // namespace Control

namespace Window {
class WindowClient;
}

namespace Component {

// The title strip of the colour, text and time-control windows: the window's icon at the left, the title, and a
// box of square button slots (one height wide each) at the right edge whose last slot is the button that closes
// the window. The strip and its buttons share one background, "Grouping" (or "GroupingSelect" under the mouse
// when highlightOnHover is set). A left click on the strip outside its buttons runs onTitleClick.
class SettingWindowHeader : public Window::WindowControlRenderTarget {
 public:
  // Layout 0, 0, full width, height; slots counts the close button.
  SettingWindowHeader(Window::ControlArea& area, Window::WindowClient& window, int height,
                      Window::IconBitmapSet::Index icon, int slots);
  ~SettingWindowHeader() override;

  // A picture button in a slot left of the close button (0 is the leftmost slot).
  Control::BitmapButtonControl& addBitmapButton(int slot, Window::IconBitmapSet::Index icon, const wchar_t* toolTip);
  // The title text, in "Text" or (not enabled) "TextDisable"; repaints.
  void setTitle(const std::wstring& text, bool enabled);
  const std::wstring& title() const;

  void procLeftDown(int x, int y) override;
  void procMouseEnter() override;
  void procMouseLeave() override;
  void procMove() override;
  void procPaint() override;

  bool highlightOnHover = false;
  std::function<void()> onTitleClick;
  Window::WindowClient& window;
  Window::ControlArea controlArea;
  std::unique_ptr<Control::BitmapButtonControl> icon;
  std::unique_ptr<Control::TextControl> titleText;
  std::unique_ptr<Control::LayoutControl> buttonBox;
  std::vector<std::unique_ptr<Control::ButtonControl>> buttons;  // the close button first

 private:
  int height_;
};

}  // namespace Component
