#pragma once

#include <functional>
#include <memory>
#include <regex>
#include <string>

#include "window/ControlArea.h"
#include "window/WindowControlRenderTarget.h"
#include "window/control/ButtonControl.h"
#include "window/control/ControlResource.h"
#include "window/control/EditControl.h"

namespace Control {

// A button that shows a text value and turns into an edit box when clicked; every edit is checked against a
// pattern whose first group is the value (the colour item's hexadecimal input). A text that does not match
// leaves the value as it was while typing; an emptied edit takes the fallback value.
class ButtonInputControl : public Window::WindowControlRenderTarget {
 public:
  class Button : public ButtonControl {
   public:
    explicit Button(ButtonInputControl& owner);
    void procLeftDown(int x, int y) override;
    void procPaint() override;
    ButtonInputControl& owner;
  };

  class Edit : public EditControl {
   public:
    explicit Edit(ButtonInputControl& owner);
    bool procKeyDown(int key) override;
    void procKillFocus(Window::WindowMouse* next) override;
    void setFocus(bool on) override;
    bool canFocus() override { return owner.visible && owner.enabled; }
    ButtonInputControl& owner;
  };

  // Layout x, 0, width, 0.
  ButtonInputControl(Window::ControlArea& area, int x, int width);
  ButtonInputControl(Window::WindowControl& parent, int x, int width);

  // The value is the pattern's first group of a matching text, else the fallback. Returns true.
  bool setText(const std::wstring& text, bool updateEdit, bool notify);
  void setEditing(bool editing);
  bool isEditing() const { return edit->visible; }

  void procMove() override { controlArea.updateLayout(); }
  void procPaint() override;

  ControlResource::Ref fontResource;
  std::wstring valueText;
  std::wstring fallbackText;
  std::wstring placeholderText;
  Resource::TextFormat* textFormat;
  bool changing = false;
  std::wregex valuePattern;
  std::function<void(ButtonInputControl&)> onChange;
  std::function<void(ButtonInputControl&)> onChangeBegin;
  std::function<void(ButtonInputControl&)> onChangeEnd;
  Window::ControlArea controlArea;
  std::unique_ptr<Button> button;
  std::unique_ptr<Edit> edit;

 private:
  void build();
  void edited();
};

}  // namespace Control
